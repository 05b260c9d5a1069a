#pragma once
// The files the CC set loaders are run over: the shared hostile corpus, then the CC set files of
// tests/ccsets/data (a cut and a padded set image, CSV tables with bad rows).

#include "hostile_corpus.h"

#include <QDir>

#include <vector>

namespace kj65::test {

inline std::vector<HostileFile> BadCcFiles()
{
    std::vector<HostileFile> files = HostileCorpus();
    const QDir own(QStringLiteral(KJ65_CC_TEST_DATA));
    for (const QString& name : own.entryList({QStringLiteral("*.csv"), QStringLiteral("*.dat")}, QDir::Files, QDir::Name))
        files.push_back({name, own.filePath(name)});
    return files;
}

}  // namespace kj65::test
