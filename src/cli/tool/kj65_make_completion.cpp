// kj65-make-completion FILE: writes kj65's bash completion script (run by the build).

#include "cli/cli_completion.h"

#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: kj65-make-completion FILE\n");
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(kj65::cli::BashCompletion().toUtf8()) < 0 || !file.commit()) {
        (void)std::fprintf(stderr, "kj65-make-completion: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
