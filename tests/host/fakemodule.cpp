// A stand-in module for the host's tests: it records what the host hands over and shows a small
// screen with a grid, so the host's loading, hand-over, modal and modeless life cycles,
// screenshot and export can be checked apart from the real module. Like the module's list
// screens, the screen reads its rows while it is being shown, lets the window paint between its
// statements, and then says that it is loaded; through a slow connection that takes a while.
// Variables of the environment make it misbehave as a faulty screen would.

#include <platform/ui/screenreadiness.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <libpq-fe.h>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

PGconn *s_conn = nullptr;
// Like the real module, every screen has a hidden application window as its parent.
QWidget *s_applicationWindow = nullptr;

void log(const QString &line)
{
    QFile file(qEnvironmentVariable("KOVAR_FAKE_MODULE_LOG"));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream(&file) << line << '\n';
}

QList<QStringList> rows(const char *sql)
{
    QList<QStringList> result;
    PGresult *res = PQexec(s_conn, sql);
    for (int row = 0; row < PQntuples(res); ++row) {
        QStringList fields;
        for (int col = 0; col < PQnfields(res); ++col)
            fields << QString::fromUtf8(PQgetvalue(res, row, col));
        result << fields;
    }
    PQclear(res);
    return result;
}

void logQuery(const char *label, const char *sql)
{
    for (const QStringList &fields : rows(sql))
        log(QString::fromLatin1(label) + QLatin1Char(' ') + fields.join(QLatin1Char('|')));
}

// A window that only a person could close, as the module's error window is.
void showErrorWindow(QWidget *parent)
{
    QDialog window(parent);
    window.setWindowTitle(QStringLiteral("Mensagem"));
    auto *text = new QLabel(QStringLiteral("Falha ao ler a tela de teste"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    window.exec();
}

class FakeScreen : public QDialog
{
public:
    explicit FakeScreen(QWidget *parent)
        : QDialog(parent, Qt::Window)
    {
        setWindowTitle(QStringLiteral("Tela de teste"));
        m_model = new QStandardItemModel(0, 2, this);
        m_model->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome")});
        auto *grid = new QTableView(this);
        grid->setModel(m_model);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        resize(320, 200);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        if (event->spontaneous())
            return;
        rows("select 1");
        // Let the window paint before the grid's statement runs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (qEnvironmentVariableIsSet("KOVAR_FAKE_MODULE_ERROR_WINDOW"))
            showErrorWindow(this);
        const QList<QStringList> read = rows("select '1', 'Parafuso, sextavado' union all select '2', 'Porca' order by 1");
        if (!qEnvironmentVariableIsSet("KOVAR_FAKE_MODULE_EMPTY_GRID")) {
            for (const QStringList &fields : read)
                m_model->appendRow({new QStandardItem(fields.at(0)), new QStandardItem(fields.at(1))});
        }
        if (!qEnvironmentVariableIsSet("KOVAR_FAKE_MODULE_SILENT"))
            kovar::ui::ScreenReadiness::announce(this, int(read.size()));
    }

private:
    QStandardItemModel *m_model = nullptr;
};

QDialog *createScreen()
{
    if (!s_applicationWindow)
        s_applicationWindow = new QWidget(nullptr, Qt::Window);
    return new FakeScreen(s_applicationWindow);
}

} // namespace

FAKE_EXPORT void DBSync(void *, void *handle, void *)
{
    s_conn = static_cast<PGconn *>(handle);
    log(QStringLiteral("DBSync"));
    logQuery("handover", "select name, c_value, n_value from kovar.kovar_session order by n_value");
    logQuery("session", "select current_user, kovar.pkg_kovar_get_empresa(), current_setting('TimeZone'),"
                        " current_setting('application_name')");
}

FAKE_EXPORT void ex_solicitacao_compra_usuario(void *, unsigned char modal)
{
    log(QStringLiteral("open modal=%1").arg(int(modal)));
    if (qEnvironmentVariableIsSet("KOVAR_FAKE_MODULE_NO_SCREEN"))
        return;
    QDialog *screen = createScreen();
    if (modal) {
        screen->exec();
        delete screen;
        log(QStringLiteral("closed"));
        return;
    }
    screen->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(screen, &QObject::destroyed, [] { log(QStringLiteral("closed")); });
    screen->show();
}

FAKE_EXPORT void LibExit()
{
    log(QStringLiteral("LibExit connection=%1").arg(PQstatus(s_conn) == CONNECTION_OK ? "open" : "closed"));
    delete s_applicationWindow;
    s_applicationWindow = nullptr;
}
