#pragma once
// ReadmeViewer (object name "TForm5"): one plain window that shows the help texts of every
// program.

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace kj65 {

class ReadmeViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReadmeViewer(QWidget* parent = nullptr);

    // Shows the file's lines under caption and titles the window with path. A missing file
    // changes nothing; a file that exists but cannot be read leaves title and caption set and
    // the text as it was. Returns whether the text was loaded.
    bool ShowReadme(const QString& path, const QString& caption);

    QLabel* LabelCaption = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

}  // namespace kj65
