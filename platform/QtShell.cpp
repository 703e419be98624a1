#include "platform/QtShell.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/QtKeyOrder.h"
#include "runtime/cp1250.h"

void QtShell::showMessage(const std::string& text) {
    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                    QString::fromStdString(Cp1250ToUtf8(text)), QMessageBox::Ok, owner);
    {
        ModalLoopScope modal;
        box.exec();
    }
    // Without a window manager no window is active after a modal box: give the focus back.
    if (owner) owner->activateWindow();
}

void QtShell::endProcess() {
    // Only our own streams: flushing every stream would wait on the speech service's reader
    // thread, which holds the lock of its socket stream while it waits for a reply.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}
