/*
 * Builds the two forms of the rule-book search and runs the query behind both. The panel form
 * takes its rule book and exercise list from a scoring sheet and its discipline selector from
 * outside, while the window form builds its own selector, a number field and a rule-text browser.
 * Both forms feed the same suchen, which reads whichever fields exist, asks
 * ReglementDB::getUebungen and hands the result to the UebungViewer. Members that a form does not
 * build stay null, and suchen and erleuterung test them before use.
 */
#include "rulebook/views/ReglementViewer.h"

#include "db/BaseText.h"
#include "db/Punkte.h"
#include "rulebook/ACFigureFilter.h"
#include "rulebook/ACFigureIdList.h"
#include "rulebook/ACFigureList.h"
#include "rulebook/ReglementDB.h"
#include "rulebook/views/ReglementBrowser.h"
#include "rulebook/views/RulebookViewsLog.h"
#include "rulebook/views/UebungViewer.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoTouchArea.h"

#include <QCheckBox>
#include <QDebug>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Icon numbers passed to getIcon and text numbers passed to baseText; 18 and 19 are also the first
// two header labels of UebungViewer.
const int kSearchIcon = 7;
const int kWindowIcon = 90;
const int kNumberLabel = 18;
const int kTextLabel = 19;

QPushButton *searchButton(QWidget *parent)
{
    auto *button = new QPushButton(getIcon(kSearchIcon), ReglementViewer::tr("Suchen"), parent);
    button->setObjectName(QStringLiteral("suchen"));
    button->setDefault(true);
    // The frame size the button has before any layout ran, as the original panels show it.
    button->setFixedSize(button->frameSize());
    return button;
}

} // namespace

// The object is created on the first call through a function-local static, so every later call
// returns the same one. Its pattern allows at most five characters, which matches setMaxLength(5)
// on the points fields: "12,50" is accepted and "123" is refused.
QValidator *pointsRangeValidator()
{
    // Lives as long as the process: every points field of every window may hold it.
    static QRegularExpressionValidator *const validator
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}[,|.][0-9]{0,2}")));
    return validator;
}

// With a null sheet there is no rule book, so suchen only logs its filter and leaves the list
// empty.
ReglementViewer::ReglementViewer(QWidget *parent, ACCompetitorSheet *sheet, DisziplinArtSelector *selector)
    : QFrame(parent), m_selector(selector), m_reglement(sheet ? sheet->reglement : nullptr), m_sheet(sheet)
{
    buildPanel();
}

// Qt::Window makes this a top-level window although it has a parent; the parent is still read for
// the icon.
ReglementViewer::ReglementViewer(QWidget *parent, ReglementDB *reglement)
    : QFrame(parent, Qt::Window), m_reglement(reglement)
{
    buildWindow();
}

ReglementViewer::~ReglementViewer() = default;

// Builds the panel from top to bottom: text search, result list, points range, the two hide boxes
// and the search button. No number field or browser is built, so m_number and m_browser stay null.
void ReglementViewer::buildPanel()
{
    setFrameStyle(QFrame::Box);
    setLineWidth(2);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(baseText(kTextLabel), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("sucheText"));
    m_search->setMaxLength(32);
    m_search->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(m_search, &QLineEdit::returnPressed, this, &ReglementViewer::suchen);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);

    m_list = new UebungViewer(this, true);
    m_list->setObjectName(QStringLiteral("uebungen"));
    layout->addWidget(m_list);

    auto *pointsRow = new QHBoxLayout;
    pointsRow->setContentsMargins(0, 0, 0, 0);
    // Wide enough for the five characters the validator lets through, plus a space, measured in
    // the frame's font.
    const int fieldWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("88,009 "));
    auto pointsField = [&](const char *name) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setMaxLength(5);
        field->setValidator(pointsRangeValidator());
        field->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
        field->setMaximumWidth(fieldWidth);
        return field;
    };
    m_valueFrom = pointsField("wertVon");
    m_valueTo = pointsField("wertBis");
    pointsRow->addWidget(m_valueFrom);
    pointsRow->addWidget(new QLabel(tr("< Punkte <"), this));
    pointsRow->addWidget(m_valueTo);
    pointsRow->addStretch();
    layout->addLayout(pointsRow);

    // Both boxes are read only at the next search and only when a sheet was given; toggling them
    // starts no search.
    m_hideOwn = new QCheckBox(tr("Übung nicht im Wertungsbogen"), this);
    m_hideOwn->setObjectName(QStringLiteral("nichtImBogen"));
    layout->addWidget(m_hideOwn);
    m_hideGroups = new QCheckBox(tr("Übungsgruppe nicht im Wertungsbogen"), this);
    m_hideGroups->setObjectName(QStringLiteral("gruppeNichtImBogen"));
    layout->addWidget(m_hideGroups);

    QPushButton *button = searchButton(this);
    connect(button, &QPushButton::clicked, this, &ReglementViewer::suchen);
    layout->addWidget(button);
}

// Builds the window: the discipline selector, a grid holding the number field, the text field and
// the search button, and a vertical splitter with the list over the browser. All of it sits in a
// content widget handed to the touch area.
void ReglementViewer::buildWindow()
{
    auto *area = new TuvoTouchArea(this);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(5, 0, 5, 0);

    setWindowTitle(tr("%1 (Reglement - Suche)").arg(QStringLiteral("ViLo2008-Qt")));
    const QWidget *owner = parentWidget();
    if (owner && !owner->windowIcon().isNull())
        setWindowIcon(owner->windowIcon());
    else
        setWindowIcon(getIcon(kWindowIcon));

    // Dereferences m_reglement, so this form needs a non-null rule book; every change of
    // discipline runs a new search.
    m_selector = new DisziplinArtSelector(content, m_reglement->getDisziplinen(), 1, false);
    m_selector->setObjectName(QStringLiteral("disziplin"));
    layout->addWidget(m_selector);
    connect(m_selector, &DisziplinArtSelector::signalDisziChanged, this, &ReglementViewer::suchen);

    auto *grid = new QGridLayout;
    grid->setSpacing(5);
    layout->addLayout(grid);
    grid->addWidget(new QLabel(baseText(kNumberLabel).remove(QLatin1Char('\n')), content), 0, 1, Qt::AlignRight);
    m_number = new QLineEdit(content);
    m_number->setObjectName(QStringLiteral("sucheNummer"));
    m_number->setMaxLength(6);
    m_number->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    connect(m_number, &QLineEdit::returnPressed, this, &ReglementViewer::suchen);
    grid->addWidget(m_number, 0, 2, Qt::AlignLeft);
    QPushButton *button = searchButton(content);
    connect(button, &QPushButton::clicked, this, &ReglementViewer::suchen);
    grid->addWidget(button, 0, 4);
    grid->addWidget(new QLabel(baseText(kTextLabel), content), 1, 1, Qt::AlignRight);
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("sucheText"));
    m_search->setMaxLength(32);
    m_search->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(m_search, &QLineEdit::returnPressed, this, &ReglementViewer::suchen);
    grid->addWidget(m_search, 1, 2, Qt::AlignLeft);
    // This works before any layout because searchButton already fixed the button's size: the
    // number field is as wide as the button and the text field twice as wide.
    m_number->setFixedWidth(button->width());
    m_search->setFixedWidth(2 * button->width());

    auto *splitter = new QSplitter(Qt::Vertical, content);
    m_list = new UebungViewer(splitter, true);
    m_list->setObjectName(QStringLiteral("uebungen"));
    splitter->addWidget(m_list);
    m_browser = new ReglementBrowser(splitter);
    m_browser->setObjectName(QStringLiteral("erlaeuterung"));
    splitter->addWidget(m_browser);
    layout->addWidget(splitter);
    // Only the window connects a pressed row to the rule text; in the panel the signal reaches
    // nothing here.
    connect(m_list, &UebungViewer::uebungSelected, this, &ReglementViewer::erleuterung);

    // The first search runs only once every widget that suchen reads exists, so the window opens
    // already filled for the selector's current discipline.
    suchen();
    m_browser->setToolTip(tr("Hier wird die Erklärung der ausgewählten Übung angezeigt"));

    area->setTouchWidget(content);
    setMinimumWidth(640);
    adjustSize();
}

void ReglementViewer::suchen()
{
    ACFigureFilter filter;
    if (m_number)
        filter.numberPrefix = m_number->text();
    if (m_selector)
        filter.discipline = m_selector->getDiszi();
    filter.textPart = m_search->text();
    // The fields hold points; the filter wants them as a number of points, not hundredths.
    if (m_valueFrom)
        filter.valueFrom = parsePunkte(m_valueFrom->text()) / 100.0;
    if (m_valueTo)
        filter.valueTo = parsePunkte(m_valueTo->text()) / 100.0;
    qCDebug(zelmoRulebookViews).noquote() << "ReglementViewer::suchen:" << filter.numberPrefix << filter.discipline
                                          << filter.textPart << filter.valueFrom << filter.valueTo;

    // Without a rule book only the log line is written, and the list keeps its rows.
    if (!m_reglement)
        return;
    ACFigureList result;
    // A failed query also leaves the rows of the last good search in place.
    if (!m_reglement->getUebungen(result, &filter)) {
        qCDebug(zelmoRulebookViews).noquote() << QStringLiteral("ERROR selecting Übungen: ") + m_reglement->errorText();
        return;
    }

    const bool hideOwn = m_hideOwn && m_hideOwn->isChecked();
    const bool hideGroups = m_hideGroups && m_hideGroups->isChecked();
    // Hiding needs a sheet, so the window, which has neither the boxes nor a sheet, never gets
    // here.
    if (m_sheet && (hideOwn || hideGroups)) {
        const ACFigureIdList &own = m_sheet->competitor.figures;
        for (int slot = 0; slot < own.size(); ++slot) {
            const ACFigureId number = own.at(slot);
            if (!number.isValid())
                continue;
            // The walk goes backwards so that removeAt shifts no row that is still to be checked.
            // Either box removes exact matches; the group box also removes every exercise of the
            // same group, so a sheet entry 1101a hides 1101b as well.
            for (int i = result.size() - 1; i >= 0; --i) {
                const ACFigureId &found = result.at(i).number;
                if (found == number || (hideGroups && found.number() == number.number()))
                    result.removeAt(i);
            }
        }
    }
    m_list->ListChanged(result);
}

// Only the window has a browser, so in the panel this does nothing.
void ReglementViewer::erleuterung(QString uebung)
{
    if (m_browser)
        m_browser->showUebung(uebung);
}
