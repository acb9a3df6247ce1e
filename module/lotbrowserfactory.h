#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace kovar::module {

// Creates the screen that ex_solicitacao_compra_usuario opens: a new request lot browser, a
// top-level form owned by the module's application window. It is not shown yet.
QDialog *createLotBrowser(QWidget *applicationWindow);

// Registers the screens that the lot browser opens (see LotBrowserCompanions), unless a
// test registered its own; createLotBrowser does it first.
void registerCompanionScreens();

// For tests of the entry points' life cycle: replaces the browser by another screen; an empty
// factory restores the real one.
using LotBrowserFactory = std::function<QDialog *(QWidget *applicationWindow)>;
void setLotBrowserFactoryForTesting(LotBrowserFactory factory);

} // namespace kovar::module
