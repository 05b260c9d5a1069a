/*
 * A small tool window with one number field and a Find button that hands the typed text to the
 * callback given at construction. Find, Return pressed in the field and Return or Enter reaching
 * the window all go through BtnFindClick. ShowCentredOn brings the window forward over another one
 * and selects the field's text.
 */
#include "editor/ui/find_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kj65 {

FindDialog::FindDialog(std::function<void(const QString&)> find, QWidget* parent)
    : QWidget(parent, Qt::Tool), find_(std::move(find))
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Go to Param..."));

    auto* label = new QLabel(QStringLiteral("Enter Parameter number to search:"), this);
    Edit1 = new QLineEdit(QStringLiteral("1000"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QFont bold = Edit1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    Edit1->setFont(bold);
    // The validator accepts zero to five digits, so the callback can get an empty string or text
    // such as "01000"; no range check is made here.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), Edit1));
    BtnTryOut = new QPushButton(QStringLiteral("Find"), this);
    BtnTryOut->setObjectName(QStringLiteral("BtnTryOut"));
    BtnTryOut->setToolTip(QStringLiteral("Find a parameter number in table"));
    BtnTryOut->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Edit1);
    layout->addWidget(BtnTryOut);
    resize(280, sizeHint().height());

    connect(BtnTryOut, &QPushButton::clicked, this, &FindDialog::BtnFindClick);
    // Return in the field arrives through returnPressed, while keyPressEvent handles Return and
    // Enter that reach the window itself.
    connect(Edit1, &QLineEdit::returnPressed, this, &FindDialog::BtnFindClick);
}

void FindDialog::ShowCentredOn(const QWidget* window)
{
    if (window) {
        const QRect outer = window->frameGeometry();
        // The two centres are made to meet. For a 600×400 frame at (100,100), the centre is
        // (399,299). For a 280×100 dialog, the centre is (139,49). So the dialog moves to
        // (260,250).
        move(outer.center() - rect().center());
    }
    // raise and activateWindow bring an already open dialog to the front, and the selected text
    // lets the next number overwrite the last one.
    show();
    raise();
    activateWindow();
    Edit1->setFocus();
    Edit1->selectAll();
}

void FindDialog::BtnFindClick()
{
    // Without a callback, Find does nothing.
    if (find_)
        find_(Edit1->text());
}

void FindDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BtnFindClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kj65
