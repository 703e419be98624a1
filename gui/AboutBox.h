#pragma once
// The About box: the product name and its version. Also the main window's About command.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate.
    explicit AboutBox(QWidget* parent = nullptr);

    // Published parts, in declaration order.
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;  // a 32 by 32 picture in 16 colours, stretched
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;      // the further label: text 47
    QLabel* Comments = nullptr;       // word wrap, empty
    QPushButton* OKButton = nullptr;  // OK, default

    // Handlers.
    void FormCreate();
};

// The About command (the main window's aboutsubmenuClick): shows the box modally.
void RunAboutCommand();
