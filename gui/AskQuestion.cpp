/*
 * Asks a Yes/No/Cancel question in a modal dialog and speaks it. Question lays out the label and a
 * row of three buttons; each button's click stores its Answer and accepts, and answer_ stays
 * Cancel when the dialog closes any other way. The dialog filters its buttons' events: a key press
 * stops speech and a button gaining focus has its caption spoken, except Yes at first, since
 * AskYesNoCancel speaks that with the question.
 */
#include "gui/AskQuestion.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/QtKeys.h"
#include "platform/QtModal.h"
#include "platform/QtText.h"
#include "runtime/KvError.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "speech/SpeechOutput.h"

namespace {

class Question : public QDialog {
public:
    Question(QWidget* parent, const std::string& question) : QDialog(parent) {
        setObjectName("Question");
        setWindowTitle(ToQt(Text(kTextQuestion)));
        setAccessibleName(ToQt(question));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(ToQt(question), this);
        layout->addWidget(label);
        auto* row = new QHBoxLayout;
        layout->addLayout(row);
        const std::pair<int, Answer> buttons[] = {
            {kTextYes, Answer::Yes}, {kTextNo, Answer::No}, {kTextCancel, Answer::Cancel}};
        for (const auto& [text, answer] : buttons) {
            auto* button = new QPushButton(ToQt(Text(text)), this);
            button->setAccessibleName(AccessibleName(Text(text)));
            // Auto-default lets Enter press whichever button has the focus.
            button->setAutoDefault(true);
            button->installEventFilter(this);
            row->addWidget(button);
            // The structured binding is copied by init-capture because a structured binding cannot
            // be captured by name before C++20.
            connect(button, &QPushButton::clicked, this, [this, answer = answer] {
                answer_ = answer;
                accept();
            });
            if (answer == Answer::Yes) yes = button;
        }
        // Relies on Yes being among the buttons above; otherwise `yes` would still be null here.
        yes->setDefault(true);
        // Marking Yes as announced keeps its first focus silent.
        announced_ = yes;
    }

    QPushButton* yes = nullptr;
    Answer answer() const { return answer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            TrackKeyEvent(keyEvent);
            if (event->type() == QEvent::KeyPress) RunGuarded(StopSpeech);
        } else if (event->type() == QEvent::FocusIn) {
            // The first focus, on Yes, comes with the question, which names it already.
            auto* button = static_cast<QPushButton*>(watched);
            if (button != announced_) {
                announced_ = button;
                RunGuarded([button] {
                    StopSpeech();
                    Speak(FromQt(button->text().remove('&')));
                });
            }
        }
        // Never consumes: the buttons still get their keys and focus.
        return QDialog::eventFilter(watched, event);
    }

private:
    Answer answer_ = Answer::Cancel;  // Escape and the close box
    QPushButton* announced_ = nullptr;
};

}  // namespace

Answer AskYesNoCancel(QWidget* parent, const std::string& question) {
    Question dialog(parent, question);
    dialog.yes->setFocus();
    StopSpeech();
    Speak(question + ". " + FromQt(dialog.yes->text().remove('&')));
    // The return value is unused; answer_ carries the choice.
    ExecModal(dialog);
    return dialog.answer();
}
