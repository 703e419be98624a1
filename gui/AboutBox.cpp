/*
 * Builds the About dialog as a fixed-size window of absolutely placed children: a sunken panel
 * holding a drawn icon and labels, and an OK button outside it. The constructor creates every
 * control first and then calls FormCreate, which fills their texts and accessible names from the
 * text table and sizes the labels to those texts. RunAboutCommand shows the shared instance from
 * `windows.about` modally.
 */
#include "gui/AboutBox.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <string>

#include "gui/Windows.h"
#include "platform/QtModal.h"
#include "platform/QtText.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"

namespace {
// Joined to the translated version word after a space in FormCreate, e.g. Text(kTextVersion) + " "
// + "1.7".
constexpr char kVersionNumber[] = "1.7";

// The program's icon: a loudspeaker with two sound waves on a screen, 32 by 32 pixels in
// colours of the 16-colour palette.
QPixmap ProgramPicture() {
    const QColor navy(0, 0, 128), teal(0, 128, 128), silver(192, 192, 192), black(0, 0, 0);
    const QColor yellow(255, 255, 0), white(255, 255, 255);
    QImage image(32, 32, QImage::Format_ARGB32);
    // Silver is the background: any pixel not drawn over below keeps it.
    image.fill(silver);
    QPainter painter(&image);
    // With antialiasing off every drawn pixel is one of the six colours above, so the indexed
    // conversion at the end has no blended shades to map.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The screen.
    painter.setPen(black);
    painter.setBrush(navy);
    // Outlined in black and filled navy; the stand and base below are plain fills with no outline.
    painter.drawRect(1, 3, 29, 21);
    painter.fillRect(12, 25, 8, 2, black);
    painter.fillRect(7, 27, 18, 2, teal);
    // The loudspeaker.
    painter.setPen(Qt::NoPen);
    painter.setBrush(yellow);
    painter.drawRect(6, 10, 4, 7);
    // The cone widens from the box's right edge at x 10 to x 15, spanning y 6 to 21 against the
    // box's 10 to 17.
    const QPoint cone[] = {{10, 10}, {15, 6}, {15, 21}, {10, 17}};
    painter.drawPolygon(cone, 4);
    // The waves.
    painter.setPen(QPen(white, 1));
    painter.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: starting at -60 and spanning 120 degrees draws the
    // right-facing side of the ellipse; the second, larger ellipse puts its wave further out.
    painter.drawArc(13, 8, 8, 11, -60 * 16, 120 * 16);
    painter.drawArc(13, 5, 13, 17, -60 * 16, 120 * 16);
    // Painting must be finished before the image is converted.
    painter.end();
    // Kept to the 16 colours it was drawn in.
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither));
}
}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    // The children use absolute geometry with no layout, so a resizable window would not move
    // them.
    setFixedSize(298, 213);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setGeometry(8, 8, 65, 57);
    // Stretches the 32 by 32 picture over the 65 by 57 label.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(ProgramPicture());

    ProductName = new QLabel(Panel1);
    ProductName->setObjectName("ProductName");
    // Only placed here; adjustSize in FormCreate sizes it once its text is set.
    ProductName->move(88, 16);

    Version = new QLabel(Panel1);
    Version->setObjectName("Version");
    Version->move(88, 40);

    Copyright = new QLabel(Panel1);
    Copyright->setObjectName("Copyright");
    Copyright->move(8, 80);

    Comments = new QLabel(Panel1);
    Comments->setObjectName("Comments");
    Comments->setGeometry(8, 104, 265, 49);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    OKButton = new QPushButton(this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Must come last: FormCreate dereferences every control created above.
    FormCreate();
}

void AboutBox::FormCreate() {
    const QString caption = ToQt(Text(kTextAbout));
    setWindowTitle(caption);
    setAccessibleName(caption);
    ProductName->setText(ToQt(Text(kTextProductName)));
    ProductName->adjustSize();
    ProductName->setAccessibleName(ProductName->text());
    Version->setText(ToQt(Text(kTextVersion) + " " + kVersionNumber));
    Version->adjustSize();
    Version->setAccessibleName(Version->text());
    Copyright->setText(ToQt(Text(kTextTagline)));
    Copyright->adjustSize();
    Copyright->setAccessibleName(Copyright->text());
    Panel1->setAccessibleName(ToQt(Text(kTextProductInformation)));
    ProgramIcon->setAccessibleName(ToQt(Text(kTextProgramIcon)));
    Comments->setAccessibleName(ToQt(Text(kTextComments)));
    const QString ok = ToQt(Text(kTextOk));
    OKButton->setText(ok);
    // The accessible name drops the accelerator mark, so a caption such as "&OK" is read as "OK".
    OKButton->setAccessibleName(QString(ok).remove('&'));
}

void RunAboutCommand() { ExecModal(*windows.about); }
