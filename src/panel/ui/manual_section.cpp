/*
 * Lays out one manual's page from the control map. Each block filters the manual's rows by role,
 * lets PanelControls create the bound widget for each row, and places it. In the drawbar group,
 * the busbar and EG rows line up under the drawbars column by column and skip the single gap
 * column placed before the first mixture. The enable and percussion labels, the busbar boxes and
 * the EG bars start hidden or disabled; the window's ShowGating and ShowBusbarEnables reveal and
 * enable them later. The voice block builds the get and store lists, whose object names carry the
 * manual's name.
 */
#include "panel/ui/manual_section.h"

#include "panel/panel_flows.h"
#include "panel/ui/drawbar.h"
#include "panel/ui/panel_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kj65 {

namespace {

// Both arrays are indexed by int(t_manual) and assume the order upper, lower, pedal.
const char* const kNames[kManuals] = {"Upper", "Lower", "Pedal"};
constexpr t_panel_place kPlaces[kManuals] = {t_panel_place::upper, t_panel_place::lower, t_panel_place::pedal};
// Line count for the shorter envelope and EG bars, against the Drawbar default of 10.
constexpr int kShortTravel = 6;

QLabel* RowTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every title gets at least the width of this text, so the titles form one aligned column.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("ADSR Time Modifiers")));
    return label;
}

// Keeps the order in which ControlsAt lists the place's controls; an empty role list yields an
// empty result.
QList<const t_panel_control*> Rows(t_panel_place place, std::initializer_list<t_panel_role> roles)
{
    QList<const t_panel_control*> out;
    for (const t_panel_control* c : ControlsAt(place))
        if (std::find(roles.begin(), roles.end(), c->role) != roles.end())
            out.append(c);
    return out;
}

// Labels 0..count-1; a count of 0 or less gives an empty list.
QStringList Numbers(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(QString::number(i));
    return items;
}

}  // namespace

ManualSection::ManualSection(t_manual manual, PanelControls& controls, QWidget* parent) : QWidget(parent)
{
    const t_panel_place place = kPlaces[int(manual)];
    setObjectName(QStringLiteral("Panel") + QLatin1String(kNames[int(manual)]));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(BuildDrawbars(place, controls), 0, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(BuildEnvelope(place, controls));
    top->addWidget(BuildVoices(manual), 0, Qt::AlignTop);
    side->addLayout(top);
    side->addWidget(BuildGm(place, controls));
    side->addStretch(1);
    layout->addLayout(side, 1);
}

// Drawbars, mixtures (and the pedal's B3/H100 bars) in one row; the busbar enables and the EG
// drawbars in the rows under them, column by column.
QWidget* ManualSection::BuildDrawbars(t_panel_place place, PanelControls& controls)
{
    // Indexes kNames by the distance from t_panel_place::upper, which assumes upper, lower and
    // pedal are consecutive in that order.
    auto* box = new QGroupBox(QString::fromLatin1(kNames[int(place) - int(t_panel_place::upper)]) +
                              QStringLiteral(" Drawbars"));
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(4);
    // Column 0 holds the row titles and controls start at column 1. For example, with 9 drawbars
    // they fill columns 1..9, column 10 becomes the half-line gap, and the first mixture goes in
    // column 11.
    int column = 1;
    int gapAfter = -1;
    for (const t_panel_control* c : Rows(place, {t_panel_role::drawbar, t_panel_role::mixture})) {
        if (c->role == t_panel_role::mixture && gapAfter < 0) {
            gapAfter = column++;
            grid->setColumnMinimumWidth(gapAfter, box->fontMetrics().height() / 2);
        }
        grid->addWidget(controls.Create(*c, box), 0, column++, Qt::AlignHCenter);
    }
    grid->addWidget(RowTitle(QStringLiteral("Drawbars"), box), 0, 0, Qt::AlignTop | Qt::AlignRight);

    const QList<const t_panel_control*> pedalB3 = Rows(place, {t_panel_role::pedal_b3});
    if (!pedalB3.isEmpty()) {
        // A one-line spacer column comes first. The first B3 row's trimmed group name is then
        // written in row 1, spanning under the B3 bars.
        grid->setColumnMinimumWidth(column++, box->fontMetrics().height());
        auto* title = new QLabel(pedalB3.first()->group.trimmed(), box);
        title->setWordWrap(true);
        grid->addWidget(title, 1, column, 1, int(pedalB3.size()));
        for (const t_panel_control* c : pedalB3)
            grid->addWidget(controls.Create(*c, box), 0, column++, Qt::AlignHCenter);
    }

    const QList<const t_panel_control*> busbars = Rows(place, {t_panel_role::busbar});
    if (!busbars.isEmpty()) {
        auto* titles = new QVBoxLayout;
        // Upper gets two enable titles, the second hidden until ShowBusbarEnables gives it text.
        // Other manuals get one hidden EG title.
        if (place == t_panel_place::upper) {
            LabelEnable1 = RowTitle(QStringLiteral("(invalid)"), box);
            LabelEnable1->setObjectName(QStringLiteral("LabelEnableBits1"));
            LabelEnable2 = RowTitle(QString(), box);
            LabelEnable2->setObjectName(QStringLiteral("LabelEnableBits2"));
            LabelEnable2->hide();
            titles->addWidget(LabelEnable1);
            titles->addWidget(LabelEnable2);
        } else {
            LabelLowerEnableBits = RowTitle(QStringLiteral("EG ADSR Enables"), box);
            LabelLowerEnableBits->setObjectName(QStringLiteral("LabelLowerEnableBits"));
            LabelLowerEnableBits->hide();
            titles->addWidget(LabelLowerEnableBits);
        }
        grid->addLayout(titles, 1, 0);
        int col = 1;
        for (const t_panel_control* c : busbars) {
            // Busbar boxes are placed from column 1 and hop over the mixture gap, so each sits
            // under the drawbar in the same position.
            if (col == gapAfter)
                ++col;
            QWidget* w = controls.Create(*c, box);
            w->setEnabled(false);  // until the gating mode and the tabs give them a meaning
            grid->addWidget(w, 1, col++, Qt::AlignHCenter);
        }
    }

    const QList<const t_panel_control*> eg = Rows(place, {t_panel_role::eg_drawbar});
    if (!eg.isEmpty()) {
        LabelPercussion = RowTitle(QString(), box);
        LabelPercussion->setObjectName(QStringLiteral("LabelPercussionDrawbars"));
        LabelPercussion->hide();
        grid->addWidget(LabelPercussion, 2, 0);
        int col = 1;
        for (const t_panel_control* c : eg) {
            if (col == gapAfter)
                ++col;
            // The cast relies on eg_drawbar rows being of slider kind, which Create builds as
            // Drawbar; the envelope cast below relies on the same.
            auto* bar = static_cast<Drawbar*>(controls.Create(*c, box));
            bar->SetTravelLines(kShortTravel);
            // Stays disabled until ShowGating enables the EG drawbars.
            bar->setEnabled(false);
            grid->addWidget(bar, 2, col++, Qt::AlignHCenter);
        }
    }
    return box;
}

QWidget* ManualSection::BuildEnvelope(t_panel_place place, PanelControls& controls)
{
    auto* box = new QGroupBox(QStringLiteral("Envelope"));
    auto* row = new QHBoxLayout(box);
    for (const t_panel_control* c : Rows(place, {t_panel_role::envelope})) {
        auto* bar = static_cast<Drawbar*>(controls.Create(*c, box));
        bar->SetTravelLines(kShortTravel);
        row->addWidget(bar);
    }
    return box;
}

QWidget* ManualSection::BuildGm(t_panel_place place, PanelControls& controls)
{
    const QList<const t_panel_control*> rows = Rows(place, {t_panel_role::gm});
    // The group title is the first GM row's group, or empty when the place has no GM rows.
    auto* box = new QGroupBox(rows.isEmpty() ? QString() : rows.first()->group);
    auto* grid = new QGridLayout(box);
    // Layer 1: program, level, harmonic; layer 2: the same and the detune.
    for (int i = 0; i < rows.size(); ++i) {
        // The first three rows form layer 0 and the rest layer 1. For example, row 4 is layer 1,
        // slot 1: its label goes in grid row 2 and its widget in grid row 3, column 1.
        const int layer = i < 3 ? 0 : 1;
        const int slot = i < 3 ? i : i - 3;
        grid->addWidget(new QLabel(rows[i]->caption, box), layer * 2, slot);
        grid->addWidget(controls.Create(*rows[i], box), layer * 2 + 1, slot);
    }
    return box;
}

QWidget* ManualSection::BuildVoices(t_manual manual)
{
    const QString name = QString::fromLatin1(kNames[int(manual)]);
    auto* box = new QGroupBox(name + QStringLiteral(" Voice"));
    auto* grid = new QGridLayout(box);
    ComboBoxGet = new QComboBox(box);
    ComboBoxGet->setObjectName(QStringLiteral("ComboBoxGet") + name);
    // The recall list has kVoicesRecall entries and the store list kVoicesStore; SelectVoice
    // clamps indexes to each list's count.
    ComboBoxGet->addItems(Numbers(PanelFlows::kVoicesRecall));
    ComboBoxGet->setToolTip(QStringLiteral("Recalls a Voice from KJ6.5 and loads it into Editor"));
    ComboBoxGet->setStatusTip(ComboBoxGet->toolTip());
    BtnStore = new QPushButton(QStringLiteral("Store %1 DB to").arg(name), box);
    BtnStore->setObjectName(QStringLiteral("BtnStore") + name);
    BtnStore->setToolTip(QStringLiteral("Store current values to %1 Voice").arg(name));
    BtnStore->setStatusTip(BtnStore->toolTip());
    ComboBoxSet = new QComboBox(box);
    ComboBoxSet->setObjectName(QStringLiteral("ComboBoxSet") + name);
    ComboBoxSet->addItems(Numbers(PanelFlows::kVoicesStore));
    // The store list shares the button's tip, because it picks that button's destination.
    ComboBoxSet->setStatusTip(BtnStore->toolTip());
    grid->addWidget(new QLabel(QStringLiteral("Get Voice #"), box), 0, 0);
    grid->addWidget(ComboBoxGet, 0, 1);
    grid->addWidget(BtnStore, 1, 0);
    grid->addWidget(ComboBoxSet, 1, 1);
    return box;
}

}  // namespace kj65
