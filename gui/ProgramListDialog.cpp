/*
 * Shows the Open command's program list and speaks for it. The announced_ flag keeps the filling
 * and the opening of the window silent: the caption and the selected entry are spoken once the
 * window has become active, and only after that is each newly reached entry spoken. The flag is
 * cleared on hide, so the next showing announces again. ChooseProgram builds a dialog, fills it,
 * runs it modally and returns the chosen row, or -1 when nothing was chosen.
 */
#include "gui/ProgramListDialog.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/QtModal.h"
#include "platform/QtText.h"
#include "runtime/KvError.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "speech/SpeechOutput.h"

ProgramListDialog::ProgramListDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ProgramListDialog");
    resize(320, 300);
    setWindowTitle(ToQt(Text(kTextOpenProgram)));
    setAccessibleName(AccessibleName(Text(kTextOpenProgram)));

    programlist = new QListWidget(this);
    programlist->setObjectName("programlist");
    programlist->setAccessibleName(AccessibleName(Text(kTextOpenProgram)));
    programlist->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter lets eventFilter see the list's key presses before the list handles them.
    programlist->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(programlist);
    connect(programlist, &QListWidget::currentRowChanged, this,
            [this] { RunGuarded([this] { programlistChange(); }); });
    connect(programlist, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void ProgramListDialog::setEntries(const std::vector<std::string>& names, int current) {
    // The flag is saved and restored because setCurrentRow below fires currentRowChanged. This
    // keeps that change silent, and a dialog that was already announced goes on speaking later
    // moves.
    const bool wasAnnounced = announced_;
    announced_ = false;  // filling the list says nothing
    names_ = names;
    programlist->clear();
    for (const std::string& name : names) programlist->addItem(ToQt(name));
    // The clamp bounds the selection: with 5 names, a `current` of 9 selects row 4 and -3 selects
    // row 0. An empty list selects nothing, so currentRow stays -1.
    if (!names.empty()) programlist->setCurrentRow(std::clamp(current, 0, static_cast<int>(names.size()) - 1));
    announced_ = wasAnnounced;
}

int ProgramListDialog::currentEntry() const { return programlist->currentRow(); }

void ProgramListDialog::FormActivate() {
    StopSpeech();
    Speak(Text(kTextOpenProgram));
    const int row = currentEntry();
    // With no selected row (-1), only the caption is spoken.
    if (row >= 0 && row < static_cast<int>(names_.size())) Speak(names_[row]);
    announced_ = true;
}

void ProgramListDialog::programlistChange() {
    // Before the opening announcement the list is being filled or the window is coming up.
    if (!announced_) return;
    const int row = currentEntry();
    if (row < 0 || row >= static_cast<int>(names_.size())) return;
    // The entry left behind is not worth finishing: the new one is said at once.
    StopSpeech();
    Speak(names_[row]);
}

bool ProgramListDialog::eventFilter(QObject* watched, QEvent* event) {
    // The list itself does nothing with Enter; here it chooses the entry.
    if (watched == programlist && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With no selection, Enter is left to the list and to the dialog's default handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentEntry() >= 0) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProgramListDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only an activation of a visible, active window that has not yet been announced goes further.
    if (event->type() != QEvent::ActivationChange || announced_ || !isVisible() || !isActiveWindow()) return;
    // After the focus has settled in the window, as the voice settings window does.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued call checks the state again, because the window may have been hidden or
            // deactivated before the call runs.
            if (isVisible() && isActiveWindow() && !announced_) RunGuarded([this] { FormActivate(); });
        },
        Qt::QueuedConnection);
}

void ProgramListDialog::hideEvent(QHideEvent* event) {
    announced_ = false;
    QDialog::hideEvent(event);
}

int ChooseProgram(QWidget* parent, const std::vector<std::string>& names, int current) {
    ProgramListDialog dialog(parent);
    dialog.setEntries(names, current);
    dialog.programlist->setFocus();
    // The dialog is local, so each call starts with a fresh, unannounced window. Any result other
    // than Accepted is reported as -1.
    if (ExecModal(dialog) != QDialog::Accepted) return -1;
    return dialog.currentEntry();
}
