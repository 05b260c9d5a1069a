/*
 * Lays out the about dialog from named labels and an OK button on a grid, and shows it with a
 * given version on request. The dialog and each child get a fixed object name. ShowVersion
 * replaces the constructor's placeholder version text and brings the box forward without making it
 * modal.
 */
#include "apps/ui/about_box.h"

#include "apps/ui/drawbar_picture.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kj65 {

namespace {

const QStringList kCommentLines = {
    QStringLiteral("Utilities for KJ6.5 Organ Module"),
    QString(),
    QStringLiteral("Requires KJ6.5 firmware 5.08 and up. "),
    QStringLiteral("Documentation: the KJ6.5 Tools user guide (user-guide.md) and the Help of each window."),
};

// The label is parented to the dialog, so Qt deletes it with the dialog.
QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About KJ6.5 Tools"));

    ProgramIcon = NamedLabel("ProgramIcon", QString(), this);
    ProgramIcon->setPixmap(DrawbarPicture(64));
    ProductName = NamedLabel("ProductName", QStringLiteral("KJ6.5 Tools"), this);
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    ProductName->setFont(bold);
    // Placeholder text; ShowVersion overwrites it with the calling program's version each time the
    // box is shown.
    LabelVersion = NamedLabel("LabelVersion", QStringLiteral("Version 5.61"), this);
    Comments = NamedLabel("Comments", kCommentLines.join(QLatin1Char('\n')), this);
    Comments->setWordWrap(true);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    // OK accepts the dialog, which only hides it. The box stays adopted and the next ShowVersion
    // shows it again.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The icon spans rows 0 and 1 of column 0, so the name and version sit beside it. The comments
    // and the button span both columns below.
    layout->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(ProductName, 0, 1);
    layout->addWidget(LabelVersion, 1, 1);
    layout->addWidget(Comments, 2, 0, 1, 2);
    layout->addWidget(OKButton, 3, 0, 1, 2, Qt::AlignHCenter);
    setFixedWidth(380);
}

void AboutBox::ShowVersion(const QString& version)
{
    LabelVersion->setText(QStringLiteral("Version ") + version);
    // show, raise and activateWindow together open a hidden box and bring an already open one to
    // the front.
    show();
    raise();
    activateWindow();
}

}  // namespace kj65
