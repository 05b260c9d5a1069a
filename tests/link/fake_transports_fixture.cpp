/*
 * Builds the script of a healthy module: each command text, such as "254?", is paired with the
 * reply line the fake module gives it.
 */
#include "fake_transports_fixture.h"

namespace kj65::test {

Script HealthyModule()
{
    Script s;
    // Queries 1496 through 1511 answer their offset from 1496, 0 to 15; 1511 is then given 165
    // instead.
    for (int p = 1496; p <= 1511; ++p)
        s.insert(QStringLiteral("%1?").arg(p), QString::number(p - 1496));
    s.insert(QStringLiteral("1511?"), QStringLiteral("165"));
    s.insert({
        {"254?", "5.625 KJ6.5 Firmware"},
        {"9990?", "[OWNER: Jane Organist]"},
        {"3?", "305419896"},
        {"242?", "4711"},
        {"8529?", "1"},
        {"8500?", "83"},   // 0x53
        {"8501?", "7"},
        {"1510?", "3"},
        {"9940?", "1"},
        {"8204?", "772"},  // 0x0304
        {"9941?", "1"},
        {"9800?", "[Full Organ]"},
        {"9995=1", "OK"},
    });
    return s;
}

}  // namespace kj65::test
