/*
 * A fixed window with a bold caption above a read-only text pane. The pane always shows its
 * vertical scroll bar and takes all extra height. ShowReadme fills the caption, title and text
 * from a file read line by line.
 */
#include "apps/ui/readme_viewer.h"

#include "common/text_file.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kj65 {

ReadmeViewer::ReadmeViewer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TForm5"));
    resize(640, 560);

    LabelCaption = new QLabel(QStringLiteral("Readme Viewer"), this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    QFont bold = LabelCaption->font();
    bold.setBold(true);
    LabelCaption->setFont(bold);

    // The pane starts out showing its own object name as text, which stays until the first
    // ShowReadme that loads a file.
    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelCaption);
    layout->addWidget(Memo1, 1);
}

bool ReadmeViewer::ShowReadme(const QString& path, const QString& caption)
{
    if (!QFileInfo::exists(path))
        return false;
    setWindowTitle(path);
    LabelCaption->setText(caption);
    const std::optional<QStringList> lines = ReadTextLines(path);
    if (!lines)
        return false;
    Memo1->setPlainText(lines->join(QLatin1Char('\n')));
    return true;
}

}  // namespace kj65
