#pragma once
// The program list of the Open command: the built-in game first, then the BASIC programs of
// the program folders. It speaks for itself: its caption and the selected entry when it
// opens, each entry as the arrows (Home, End, Page Up, Page Down, a typed letter) reach it.
// Enter chooses the selected entry, Escape closes it choosing nothing.

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

class ProgramListDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgramListDialog(QWidget* parent = nullptr);

    QListWidget* programlist = nullptr;

    // The entries (Windows-1250 names) in order, `current` selected; nothing is spoken.
    void setEntries(const std::vector<std::string>& names, int current);
    int currentEntry() const;

    // Handlers.
    void FormActivate();       // the caption and the selected entry
    void programlistChange();  // the entry reached

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<std::string> names_;
    bool announced_ = false;  // from the opening announcement until the window closes
};

// Shows the list modally with `names` (Windows-1250) and `current` selected; returns the
// index of the chosen entry, or -1 when the list was closed without a choice.
int ChooseProgram(QWidget* parent, const std::vector<std::string>& names, int current);
