// A stand-in module for the host's tests: it records what the host hands over and shows a small
// screen with a grid, so the host's loading, hand-over, modal and modeless life cycles,
// screenshot and export can be checked apart from the real module.

#include <QDialog>
#include <QFile>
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

void logQuery(const char *label, const char *sql)
{
    PGresult *res = PQexec(s_conn, sql);
    for (int row = 0; row < PQntuples(res); ++row) {
        QStringList fields;
        for (int col = 0; col < PQnfields(res); ++col)
            fields << QString::fromUtf8(PQgetvalue(res, row, col));
        log(QString::fromLatin1(label) + QLatin1Char(' ') + fields.join(QLatin1Char('|')));
    }
    PQclear(res);
}

QDialog *createScreen()
{
    if (!s_applicationWindow)
        s_applicationWindow = new QWidget(nullptr, Qt::Window);
    auto *screen = new QDialog(s_applicationWindow, Qt::Window);
    screen->setWindowTitle(QStringLiteral("Tela de teste"));
    auto *model = new QStandardItemModel(2, 2, screen);
    model->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome")});
    model->setItem(0, 0, new QStandardItem(QStringLiteral("1")));
    model->setItem(0, 1, new QStandardItem(QStringLiteral("Parafuso, sextavado")));
    model->setItem(1, 0, new QStandardItem(QStringLiteral("2")));
    model->setItem(1, 1, new QStandardItem(QStringLiteral("Porca")));
    auto *grid = new QTableView(screen);
    grid->setModel(model);
    auto *layout = new QVBoxLayout(screen);
    layout->addWidget(grid);
    screen->resize(320, 200);
    return screen;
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
