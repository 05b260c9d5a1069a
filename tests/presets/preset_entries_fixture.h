#pragma once
// Lists filled with named entries, for the mover's tests.

#include "presets/preset_list.h"

#include <QStringList>

namespace kj65::test {

// A record named name, every value 0.
inline QByteArray Named(const QString& name)
{
    QByteArray record(preset::kRecordSize, '\0');
    preset::WriteRecordName(record, name);
    return record;
}

// The list holds record 0 (no name) and one entry per name.
inline void Fill(PresetList& list, const QStringList& names)
{
    QList<t_preset_entry> entries{t_preset_entry{}};
    for (const QString& n : names)
        entries.append({Named(n), false});
    list.SetRecords(entries);
}

}  // namespace kj65::test
