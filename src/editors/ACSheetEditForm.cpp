// The form of the scoring-sheet editor: its widgets, their layout and connections.

#include "editors/ACSheetEdit.h"

#include "db/BaseText.h"
#include "editors/ACAthleteSelectionTable.h"
#include "editors/ACFigureSelectionTable.h"
#include "editors/ACTeamSelector.h"
#include "rulebook/ReglementDB.h"
#include "rulebook/views/ReglementViewer.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoDBSelector.h"
#include "widgets/TuvoTouchArea.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Catalogue texts of the labels.
const int kBestText = 6;
const int kDateText = 8;
const int kPlaceText = 9;
const int kClubText = 11;
const int kDisciplineText = 15;
const int kDeclaredText = 43;
const int kNameText = 44;
const int kChecksumText = 45;
const int kHelpText = 76;
const int kRuleBookText = 80;

// Program icons of the buttons.
const int kInsertIcon = 31;
const int kDeleteIcon = 32;
const int kHelpIcon = 28;

const int kAthleteRows = 6;

/**
 * Points of a personal best: up to three digits, a comma or point and up to
 * two decimals; a number without separator is not finished yet. The value is
 * stored in 16 bits of hundredths, so nothing above 655,35 is taken.
 */
class BestPointsValidator : public QValidator
{
public:
    // Settles the whole input with two patterns: a number with a separator is Acceptable when its
    // hundredths fit in 16 bits; up to three bare digits are Intermediate when at most 655;
    // anything else is Invalid. Examples: "12,5" gives 12*100 + 50 = 1250, so it is Acceptable.
    // "655,36" gives 65536 > 0xFFFF, so it is Invalid. "656" is Invalid. An empty field is
    // Intermediate.
    State validate(QString &input, int &) const override
    {
        // The decimals may be empty, so "12," already counts as complete: captured(2) pads to
        // "00", giving 1200 hundredths.
        static const QRegularExpression complete(QStringLiteral("^(\\d{1,3})[,.](\\d{0,2})$"));
        static const QRegularExpression partial(QStringLiteral("^\\d{0,3}$"));
        const QRegularExpressionMatch match = complete.match(input);
        if (match.hasMatch()) {
            // leftJustified pads on the right, so a single decimal "5" means 50 hundredths, not 5.
            const int hundredths = match.captured(1).toInt() * 100 + match.captured(2).leftJustified(2, '0').toInt();
            return hundredths <= 0xFFFF ? Acceptable : Invalid;
        }
        // A separator-free number can only be finished by adding one, so it is never Acceptable
        // here.
        if (partial.match(input).hasMatch())
            return input.toInt() <= 655 ? Intermediate : Invalid;
        return Invalid;
    }
};

// Caption for the grid's label column: right-aligned and vertically centred so it sits against the
// field beside it.
QLabel *rightLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

QValidator *ACSheetEdit::bestPointsValidator()
{
    // Created on the first call and shared by every caller; it is built without a parent.
    static BestPointsValidator *validator = new BestPointsValidator;
    return validator;
}

// Builds the athlete table first, then the field grid, then the splitter. buildFieldsGrid must run
// before buildSplitter because the rule book viewer in the search part receives
// m_disciplineSelector.
void ACSheetEdit::buildForm()
{
    auto *area = new TuvoTouchArea(this);
    area->setObjectName(QStringLiteral("touchArea"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("sheetForm"));
    auto *layout = new QVBoxLayout(m_content);
    layout->setAlignment(Qt::AlignTop);

    auto *upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    auto *athleteColumn = new QVBoxLayout;
    athleteColumn->setContentsMargins(0, 0, 0, 0);
    // The table shows kAthleteRows rows and reads its choices from the same database as the team
    // selector.
    m_athleteTable = new ACAthleteSelectionTable(meldeDb(), kAthleteRows, m_content);
    m_athleteTable->setFixedRowHeight(true);
    // The number of athletes allowed follows the edited sheet's discipline.
    m_athleteTable->setRowLimit(athletesPerDiszi(m_session.edited().getDisci()));
    connect(m_athleteTable, &ComboBoxDelegateTable::valuesChanged, this, &ACSheetEdit::slotAhleteSelected);
    athleteColumn->addWidget(m_athleteTable);
    // The stretch keeps the athlete table at the top of its column when the field grid beside it
    // is taller.
    athleteColumn->addStretch(10);
    upper->addLayout(athleteColumn);
    upper->addSpacing(20);
    upper->addStretch(10);
    upper->addWidget(buildFieldsGrid(m_content));
    layout->addLayout(upper);

    layout->addSpacing(10);
    // Stretch 10 gives the splitter the form's spare height, so the exercise table grows with the
    // window.
    layout->addWidget(buildSplitter(m_content), 10);
    createButtons(this, layout, PrintButton | PreviewButton | TestButton | DiscardButton | SaveButton);

    area->setTouchWidget(m_content);
}

QWidget *ACSheetEdit::buildFieldsGrid(QWidget *parent)
{
    auto *fields = new QWidget(parent);
    fields->setObjectName(QStringLiteral("fields"));
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);

    m_bestField = new QLineEdit(fields);
    m_bestField->setObjectName(QStringLiteral("bestPoints"));
    // Six characters hold the largest value the validator accepts, "655,35".
    m_bestField->setMaxLength(6);
    m_bestField->setValidator(bestPointsValidator());
    m_bestField->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    // textEdited fires only on typing, not on setText, so filling the field from the sheet does
    // not call slotPbBest back; the name field uses textChanged, so programmatic changes reach
    // slotName as well.
    connect(m_bestField, &QLineEdit::textEdited, this, &ACSheetEdit::slotPbBest);
    grid->addWidget(rightLabel(baseText(kBestText), fields), 0, 1, Qt::AlignRight);
    grid->addWidget(m_bestField, 0, 2, Qt::AlignLeft);
    grid->addWidget(rightLabel(baseText(kDateText) + QLatin1Char(' '), fields), 0, 3, Qt::AlignRight);

    m_dateField = new QDateEdit(fields);
    m_dateField->setObjectName(QStringLiteral("bestDate"));
    m_dateField->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_dateField->setCalendarPopup(true);
    m_dateField->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    m_dateField->setMinimumWidth(m_dateField->sizeHint().width() + 20);
    connect(m_dateField, &QDateEdit::dateChanged, this, &ACSheetEdit::slotPbDate);
    grid->addWidget(m_dateField, 0, 4, 1, 2);

    m_placeField = new QLineEdit(fields);
    m_placeField->setObjectName(QStringLiteral("bestPlace"));
    m_placeField->setInputMethodHints(Qt::ImhNoPredictiveText);
    // With an Ignored horizontal policy, the field's width follows its grid span rather than the
    // length of its text.
    m_placeField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_placeField, &QLineEdit::textEdited, this, &ACSheetEdit::slotPbPlace);
    grid->addWidget(rightLabel(baseText(kPlaceText), fields), 1, 1, Qt::AlignRight);
    grid->addWidget(m_placeField, 1, 2, 1, 4);

    m_clubLabel = new QLabel(fields);
    m_clubLabel->setObjectName(QStringLiteral("clubs"));
    m_clubLabel->setWordWrap(true);
    // Club names from the data file are shown as they are, never read as markup.
    m_clubLabel->setTextFormat(Qt::PlainText);
    m_jointStartBox = new QCheckBox(QStringLiteral("SG"), fields);
    m_jointStartBox->setObjectName(QStringLiteral("jointStart"));
    m_jointStartBox->setToolTip(
        tr("Startgemeinschaft.\n Dies erlaubt, Mannschaften mit Sportlern verschiedener Vereine."));
    // clicked is not emitted by setChecked, so only the user's toggle recomputes age classes and
    // gender.
    connect(m_jointStartBox, &QCheckBox::clicked, this, &ACSheetEdit::updateAgeClassesAndGender);
    grid->addWidget(rightLabel(baseText(kClubText), fields), 2, 1, Qt::AlignRight);
    grid->addWidget(m_clubLabel, 2, 2, 1, 3);
    grid->addWidget(m_jointStartBox, 2, 5, Qt::AlignRight);

    grid->addWidget(rightLabel(baseText(kDisciplineText), fields), 3, 1, Qt::AlignRight);
    // Without a rule book, neither the discipline selector nor the age selector is created or
    // placed here; row 3 then holds only its caption.
    if (hasRulebook(reglement())) {
        m_disciplineSelector
            = new DisziplinArtSelector(fields, reglement()->getDisziplinen(), m_session.edited().getDisci(), true);
        m_disciplineSelector->setObjectName(QStringLiteral("discipline"));
        m_disciplineSelector->layout()->setSpacing(0);
        m_disciplineSelector->layout()->setContentsMargins(0, 0, 0, 0);
        connect(m_disciplineSelector, &DisziplinArtSelector::signalDisziChanged, this, &ACSheetEdit::slotDisziChanged);
        grid->addWidget(m_disciplineSelector, 3, 2);

        m_ageSelector = new TuvoDBSelector(fields, 0, 0);
        m_ageSelector->setObjectName(QStringLiteral("ageClass"));
        connect(m_ageSelector, &TuvoDBSelector::entrySelected, this, &ACSheetEdit::slotAgeSelected);
        grid->addWidget(m_ageSelector, 3, 3, 1, 3);
    }

    grid->addWidget(rightLabel(tr("Team:"), fields), 4, 1, Qt::AlignRight);
    // Flags 0 leave the selector out of its sheet-form mode: it puts an empty "no team" entry at
    // the top, reads stored teams with getTeamsByDiszi and keeps editing off. The constructor
    // already lists the teams of the sheet's discipline when that is not 0.
    m_teamSelector = new ACTeamSelector(fields, meldeDb(), m_session.edited().getDisci(), 0);
    m_teamSelector->setObjectName(QStringLiteral("team"));
    m_teamSelector->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Chooses the edited sheet's team among the entries just listed; the signal connected below is
    // not yet attached.
    m_teamSelector->setCurrentID(m_session.edited().team.ID);
    connect(m_teamSelector, &TuvoDBSelector::entrySelected, this, &ACSheetEdit::slotTeamSelected);
    grid->addWidget(m_teamSelector, 4, 2, 1, 4);

    m_nameField = new QLineEdit(fields);
    m_nameField->setObjectName(QStringLiteral("sheetName"));
    m_nameField->setInputMethodHints(Qt::ImhNoPredictiveText);
    m_nameField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_nameField, &QLineEdit::textChanged, this, &ACSheetEdit::slotName);
    grid->addWidget(rightLabel(baseText(kNameText), fields), 5, 1, Qt::AlignRight);
    grid->addWidget(m_nameField, 5, 2, 1, 4);
    return fields;
}

QWidget *ACSheetEdit::buildSplitter(QWidget *parent)
{
    auto *splitter = new QSplitter(Qt::Horizontal, parent);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(10);
    splitter->setStyleSheet(
        QStringLiteral("QSplitter::handle:horizontal { background: solid #ccc;  border: 1px solid #777;  "
                       "margin-bottom: 170px;  margin-top:    150px;  border-radius: 4px; } "));
    // The exercise part is built first because the search part connects its insert and delete
    // buttons to m_figureTable, which buildExercisePart creates.
    splitter->addWidget(buildExercisePart(splitter));
    splitter->addWidget(buildSearchPart(splitter));
    return splitter;
}

QWidget *ACSheetEdit::buildExercisePart(QWidget *parent)
{
    auto *part = new QWidget(parent);
    part->setObjectName(QStringLiteral("exercisePart"));
    QSizePolicy policy = part->sizePolicy();
    // In the splitter, this stretch of 2 against the search part's default gives most of the spare
    // width to the exercise table.
    policy.setHorizontalStretch(2);
    part->setSizePolicy(policy);
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);

    // The table edits the session's sheet, the same object the rule book viewer is given.
    m_figureTable = new ACFigureSelectionTable(&m_session.sheet(), part);
    connect(m_figureTable, &ComboBoxDelegateTable::valuesChanged, this, &ACSheetEdit::slotFiguresChanged);
    column->addWidget(m_figureTable, 10);

    auto *sums = new QHBoxLayout;
    sums->addWidget(new QLabel(baseText(kChecksumText), part));
    m_checksumLabel = new QLabel(part);
    m_checksumLabel->setObjectName(QStringLiteral("checksum"));
    sums->addWidget(m_checksumLabel);
    sums->addStretch();
    sums->addWidget(new QLabel(baseText(kDeclaredText), part));
    // The widest value sets the label's width.
    m_declaredLabel = new QLabel(QStringLiteral(" 204,40 "), part);
    m_declaredLabel->setObjectName(QStringLiteral("declaredPoints"));
    sums->addWidget(m_declaredLabel);
    column->addLayout(sums);
    return part;
}

QWidget *ACSheetEdit::buildSearchPart(QWidget *parent)
{
    auto *part = new QWidget(parent);
    part->setObjectName(QStringLiteral("searchPart"));
    auto *row = new QHBoxLayout(part);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    auto *insert = new QPushButton(getIcon(kInsertIcon), QString(), part);
    insert->setObjectName(QStringLiteral("insertRow"));
    insert->setToolTip(tr("Fügt eine Leerzeile über der aktuellen Übung ein und verschiebt alle Übungen nach "
                          "unten.<br>Das gleiche erfolgt mit der <b>Taste &lt;Einfg&gt;</b>"));
    // Bound to pressed rather than clicked, so the row is inserted when the button goes down.
    connect(insert, &QPushButton::pressed, m_figureTable, &ACFigureSelectionTable::insertRow);
    buttons->addWidget(insert);
    buttons->addSpacing(20);
    auto *remove = new QPushButton(getIcon(kDeleteIcon), QString(), part);
    remove->setObjectName(QStringLiteral("deleteRow"));
    remove->setToolTip(tr("Löscht die aktuelle Übung und verschiebt alle Übungen nach oben.<br>Das gleiche erfolgt "
                          "mit der <b>Taste &lt;Entf&gt;</b>"));
    connect(remove, &QPushButton::pressed, m_figureTable, &ACFigureSelectionTable::delRow);
    buttons->addWidget(remove);
    buttons->addStretch();
    row->addLayout(buttons);
    row->addSpacing(20);

    auto *search = new QVBoxLayout;
    search->addSpacing(10);
    search->addWidget(new QLabel(QStringLiteral("<b>") + baseText(kRuleBookText) + QStringLiteral(":</b>"), part));
    // m_disciplineSelector comes from buildFieldsGrid and is only set there when a rule book
    // exists.
    auto *viewer = new ReglementViewer(part, &m_session.sheet(), m_disciplineSelector);
    viewer->setObjectName(QStringLiteral("ruleBookSearch"));
    search->addWidget(viewer);
    search->addSpacing(10);
    auto *helpRow = new QHBoxLayout;
    helpRow->addStretch();
    auto *helpButton = new QPushButton(getIcon(kHelpIcon), baseText(kHelpText), part);
    helpButton->setObjectName(QStringLiteral("sheetHelp"));
    // Opens the dialog's help through the TuvoDialog base slot.
    connect(helpButton, &QPushButton::clicked, this, &TuvoDialog::help);
    helpRow->addWidget(helpButton);
    helpRow->addStretch();
    search->addLayout(helpRow);
    row->addLayout(search);
    return part;
}

// Reads m_figureTable, m_athleteTable and the child named "touchArea", so it needs buildForm to
// have run first.
void ACSheetEdit::fitToDesktop()
{
    // Makes the figure table at least as wide as the athlete table's preferred width, so the two
    // columns line up.
    m_figureTable->setMinimumWidth(m_athleteTable->sizeHint().width());
    // An Ignored vertical policy together with a maximum of its own size hint lets the table
    // shrink below its content but never grow past it.
    m_figureTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_figureTable->setMaximumHeight(m_figureTable->sizeHint().height());

    auto *area = findChild<TuvoTouchArea *>(QStringLiteral("touchArea"));
    QSize size = area->sizeHint();
    const QScreen *screen = this->screen();
    // Keeps 100 pixels of the screen's free height in reserve. Without a screen, the size hint
    // stands: for example, a hint of 1200 on a screen with 1080 available is cut to 980, while a
    // hint of 900 is kept.
    const int available = screen ? screen->availableGeometry().height() - 100 : size.height();
    if (size.height() > available)
        size.setHeight(available);
    resize(size);
}
