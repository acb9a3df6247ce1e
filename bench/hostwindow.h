#pragma once

// The host's own window, shown before the module's first screen is timed. The suite's host is an
// interactive application: the user opens the purchase-request screen from a window that is
// already on the screen, so the process has long set up its fonts, style and platform window by
// then. A benchmark that times a first showing in a process that has shown nothing yet would
// charge that one-time set-up (about 40 ms here, most of it reading the font configuration) to
// the module's screen.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <memory>

namespace kovar::bench {

// Shows a small main window with a menu and a text, as a host would, and returns it with the
// time its first showing took (the one-time set-up above).
inline std::unique_ptr<QMainWindow> showHostWindow(double *setUpMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Host"));
    window->menuBar()->addMenu(QStringLiteral("Compras"))->addAction(QStringLiteral("Solicitação de Compra"));
    window->setCentralWidget(new QLabel(QStringLiteral("Host application"), window.get()));
    window->resize(400, 200);
    window->show();
    QCoreApplication::processEvents();
    window->grab(); // paints it once, as the windowing system would ask
    if (setUpMs)
        *setUpMs = timer.nsecsElapsed() / 1e6;
    return window;
}

} // namespace kovar::bench
