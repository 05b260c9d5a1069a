// kj65-make-samples: writes the sample update files and scripts for the virtual module into the
// folder given (the build puts them in demo_updates/ beside the programs).
#include "sim/sample_files.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        (void)std::fprintf(stderr, "usage: kj65-make-samples <folder>\n");
        return 2;
    }
    QString error;
    if (!kj65::sample_files::WriteSampleFiles(args[1], &error)) {
        (void)std::fprintf(stderr, "kj65-make-samples: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
