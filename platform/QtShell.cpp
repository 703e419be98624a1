#include "platform/QtShell.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/cp1250.h"

void QtShell::showMessage(const std::string& text) {
    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                    QString::fromStdString(Cp1250ToUtf8(text)), QMessageBox::Ok, owner);
    box.exec();
    // Without a window manager no window is active after a modal box: give the focus back.
    if (owner) owner->activateWindow();
}

void QtShell::endProcess() {
    std::fflush(nullptr);
    std::_Exit(0);
}
