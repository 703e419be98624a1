/*
 * Builds a fixed-size dialog holding OK, Cancel and a one-column group of radio buttons, one per
 * entry that TextTable::ListLanguages returns, and keeps two parallel vectors: the buttons and
 * each button's language base. The id each button gets in the exclusive QButtonGroup is its
 * position in those vectors. A newly checked button reaches itemToggled, which records the index
 * and runs languagergroupClick; that handler copies the item's base into languageBase and
 * re-captions every control from the text table. RunEnvironmentCommand derives the item to select
 * from languageBase, runs the dialog modally and compares the index before and after.
 */
#include "gui/EnvironmentDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/Windows.h"
#include "platform/QtModal.h"
#include "platform/QtText.h"
#include "runtime/Host.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"

namespace {}  // namespace

EnvironmentDialog::EnvironmentDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("EnvironmentDialog");
    setFixedSize(481, 315);

    languagergroup = new QGroupBox(this);
    languagergroup->setObjectName("languagergroup");
    languagergroup->setGeometry(136, 40, 185, 105);
    // FormCreate later fetches this layout through languagergroup->layout() to stack the buttons;
    // without a layout that call gives null.
    new QVBoxLayout(languagergroup);
    buttons_ = new QButtonGroup(this);
    buttons_->setExclusive(true);
    // idToggled fires twice when the selection moves, once for the button losing its check and
    // once for the one gaining it; itemToggled acts only on the second.
    connect(buttons_, &QButtonGroup::idToggled, this, &EnvironmentDialog::itemToggled);

    okbitbtn = new QPushButton(this);
    okbitbtn->setObjectName("okbitbtn");
    okbitbtn->setGeometry(136, 184, 75, 25);
    okbitbtn->setDefault(true);
    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);

    cancelbitbtn = new QPushButton(this);
    cancelbitbtn->setObjectName("cancelbitbtn");
    cancelbitbtn->setGeometry(248, 184, 75, 25);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void EnvironmentDialog::FormCreate() {
    for (const auto& [name, base] : TextTable::ListLanguages()) {
        auto* button = new QRadioButton(ToQt(name), languagergroup);
        button->setAccessibleName(AccessibleName(name));
        languagergroup->layout()->addWidget(button);
        // Because the id is the button's position, the id that idToggled reports indexes items_
        // and bases_ directly; the two vectors are always pushed together and stay the same
        // length.
        buttons_->addButton(button, static_cast<int>(items_.size()));
        items_.push_back(button);
        bases_.push_back(base);
    }
    setTabOrder(languagergroup, okbitbtn);
    setTabOrder(okbitbtn, cancelbitbtn);
    // Selecting the first item makes its language current for a moment; the stored
    // language is then read again.
    setItemIndex(0);
    LoadLanguage();
    // Captions come last, so they use the language LoadLanguage restored rather than the first
    // item's.
    setCaptions();
}

void EnvironmentDialog::languagergroupClick() {
    // With nothing selected there is no base to copy, and bases_ may be empty.
    if (itemIndex_ < 0) return;
    languageBase = bases_[itemIndex_];
    setCaptions();
}

void EnvironmentDialog::setItemIndex(int index) {
    // Example: with three languages, 5 becomes 2 and -7 becomes -1. An unchanged index returns at
    // once, so the click handler does not run again.
    index = std::clamp(index, -1, itemCount() - 1);
    if (index == itemIndex_) return;
    if (index >= 0) {
        items_[index]->setChecked(true);  // runs itemToggled, which records it and clicks
        return;
    }
    // An exclusive group cannot be emptied by unchecking its checked button.
    buttons_->setExclusive(false);
    for (QRadioButton* button : items_) button->setChecked(false);
    buttons_->setExclusive(true);
    // Unchecking emits idToggled with checked false only, which itemToggled ignores, so the index
    // is reset here; languageBase keeps its last value.
    itemIndex_ = -1;
}

void EnvironmentDialog::focusLanguageGroup() {
    if (items_.empty()) {
        languagergroup->setFocus();
        return;
    }
    // Focus goes to a button, not to the group box, whenever at least one button exists.
    items_[std::max(itemIndex_, 0)]->setFocus();
}

void EnvironmentDialog::setCaptions() {
    setWindowTitle(ToQt(Text(kTextEnvironmentSettings)));
    setAccessibleName(AccessibleName(Text(kTextEnvironmentSettings)));
    languagergroup->setTitle(ToQt(Text(kTextLanguage)));
    languagergroup->setAccessibleName(AccessibleName(Text(kTextLanguage)));
    okbitbtn->setText(ToQt(Text(kTextOk)));
    okbitbtn->setAccessibleName(AccessibleName(Text(kTextOk)));
    cancelbitbtn->setText(ToQt(Text(kTextCancel)));
    cancelbitbtn->setAccessibleName(AccessibleName(Text(kTextCancel)));
}

void EnvironmentDialog::itemToggled(int index, bool checked) {
    // This drops the uncheck half of a switch and a repeated check of the current item, so
    // languagergroupClick runs once for each new selection.
    if (!checked || index == itemIndex_) return;
    itemIndex_ = index;
    languagergroupClick();
}

void RunEnvironmentCommand() {
    EnvironmentDialog& dialog = *windows.environment;
    // Example: a languageBase of 2000 selects item 1 and 1000 selects item 0; a base below 1000
    // gives -1 after clamping and leaves nothing selected.
    dialog.setItemIndex(languageBase / 1000 - 1);
    // Read after selecting, so the restart message on OK appears only when the user ended on a
    // different item.
    const int remembered = dialog.itemIndex();
    dialog.focusLanguageGroup();
    if (ExecModal(dialog) != QDialog::Accepted) return;
    SaveLanguage();
    if (dialog.itemIndex() != remembered) runtimeHost.shell->showMessage(Text(kTextChangeApplies));
}
