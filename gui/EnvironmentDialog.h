#pragma once
// The environment dialog: the choice of the user-interface language. Choosing a language
// makes it current at once (texts looked up from then on follow it) and captions the dialog
// in it; only OK stores it. Also the main window's Environment command.

#include <QDialog>
#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class EnvironmentDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate.
    explicit EnvironmentDialog(QWidget* parent = nullptr);

    // Published parts, in declaration order.
    QGroupBox* languagergroup = nullptr;  // a radio group, one column
    QPushButton* okbitbtn = nullptr;      // OK, default (Enter)
    QPushButton* cancelbitbtn = nullptr;  // Cancel (Esc)

    // Handlers.
    void FormCreate();
    void languagergroupClick();

    // The radio group's items: the selected index (-1 none) and the item count. Selecting
    // another item, by the user or here, runs languagergroupClick; an index is limited to
    // -1..count-1, and -1 clears the selection without running it.
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);
    int itemCount() const { return static_cast<int>(items_.size()); }
    QRadioButton* item(int index) const { return items_.at(index); }
    int itemBase(int index) const { return bases_.at(index); }
    // Gives the focus to the selected item (the first when none is selected).
    void focusLanguageGroup();

private:
    void setCaptions();
    void itemToggled(int index, bool checked);

    QButtonGroup* buttons_ = nullptr;
    std::vector<QRadioButton*> items_;
    std::vector<int> bases_;  // the language base of each item
    int itemIndex_ = -1;
};

// The Environment command (the main window's environmentsubmenuClick): shows the dialog
// with the current language selected; OK stores the language and, when another one was
// chosen, says in the new language that the change applies after a restart.
void RunEnvironmentCommand();
