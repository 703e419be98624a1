#pragma once
// Modal dialogs that hand the focus back: without a window manager no window is active
// after a modal dialog closes, and the next key would go nowhere.

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "platform/QtKeyOrder.h"

inline int ExecModal(QDialog& dialog) {
    QPointer<QWidget> previous = QApplication::activeWindow();
    int result = 0;
    {
        ModalLoopScope modal;
        result = dialog.exec();
    }
    if (previous) previous->activateWindow();
    return result;
}
