#pragma once
// The hostile-file corpus: files that are not what any loader expects. A loader's test runs each
// through the loader and checks that it is refused (or read harmlessly) and that nothing changed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace kj65::test {

struct HostileFile {
  QString name;
  QString path;
};

// Every file of tests/data/hostile plus "huge", 3 MiB of random bytes made once per test program.
inline std::vector<HostileFile> HostileCorpus() {
  static QTemporaryDir scratch;
  const QString huge = scratch.filePath("huge");
  if (!QFile::exists(huge)) {
    QFile f(huge);
    if (f.open(QIODevice::WriteOnly)) {
      QRandomGenerator gen(65);
      QByteArray bytes(3 * 1024 * 1024, '\0');
      for (auto& b : bytes) b = static_cast<char>(gen.bounded(256));
      f.write(bytes);
    }
  }
  std::vector<HostileFile> files;
  const QDir dir(QStringLiteral(KJ65_HOSTILE_DIR));
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    if (name != QLatin1String("README.md")) files.push_back({name, dir.filePath(name)});
  }
  files.push_back({QStringLiteral("huge"), huge});
  return files;
}

}  // namespace kj65::test
