#pragma once
// A loader's table of bad files: the hostile corpus, each expected to be refused for any reason,
// followed by the loader's own format-specific files, each with the phrase its refusal must name.

#include "hostile_corpus.h"

#include <QString>
#include <vector>

namespace kj65::test {

struct HostileCase {
    QString name;
    QString path;
    QString problem;  // part of the refusal's message; empty: any refusal
};

inline std::vector<HostileCase> HostileCases()
{
    std::vector<HostileCase> cases;
    for (const HostileFile& f : HostileCorpus())
        cases.push_back({f.name, f.path, {}});
    return cases;
}

}  // namespace kj65::test
