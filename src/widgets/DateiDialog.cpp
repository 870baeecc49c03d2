/*
 * Builds the modal dialog in which the user picks a file kind and a file name for an import or an
 * export, and checks that name before Ok may close it. The constructor lays out the kind selector,
 * the name field, a browse button, an optional interactive switch and Ok/Cancel. BrowseFile fills
 * the name field through the shared chooser, and setFilename also picks the detected kind in
 * import mode. The overridden done() completes a bare name with the document folder, runs
 * checkImport or checkExport, which may append the kind's extension, and writes the final name
 * back. Callers read getFilename after exec(); it stays empty unless the dialog was accepted.
 */
#include "widgets/DateiDialog.h"

#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "db/TuvoUtil.h"
#include "widgets/ApplicationText.h"
#include "widgets/ChooserSeam.h"
#include "widgets/FileFormat.h"
#include "widgets/TuvoDBSelector.h"
#include "widgets/TuvoTouchArea.h"
#include "widgets/WidgetsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const int kFileText = 0; // "Datei" of the main window's catalogue
const int kCancelText = 68;
const int kOkText = 73;
const int kBrowseText = 81;
const int kReplaceQuestionText = 85; // "%1 already exists.\nDo you want to replace it?"

// Used when the caller passes no list; the entry with the null name stops the constructor's loop.
const FileFormatChoice kExportFormats[] = {
    { "Tuvo/ViLo (XML)", FormatXml },
    { "ViLo compressed (XQZ)", FormatCompressedXml },
    { "BDR/Vasku  (XML)", FormatVaskuXml },
    { "PDF (PDF)", FormatPdf },
    { nullptr, 0 },
};

// FormatXmlAny lets one entry cover both plain and compressed entry lists.
const FileFormatChoice kImportFormats[] = {
    { "ViLo  (XML,XQZ)", FormatXmlAny },
    { "BDR/Vasku  (XML)", FormatVaskuXml },
    { "HKG - CAHK (XLS,XLSX)", FormatHKG },
    { nullptr, 0 },
};

/** The browser's name filters for a kind, each list ending with all files. */
QString browserFilter(int code)
{
    // Each case yields "Label (patterns);;", and the ";;" separates it from the all-files entry
    // appended below. For example, FormatPdf gives "PDF (*.pdf *.PDF);;Alle Dateien (*)", and an
    // unknown code gives only "Alle Dateien (*)".
    QString filter;
    switch (code) {
    case FormatVaskuXml:
        filter = QStringLiteral("Vasku (*.XML *.xml);;");
        break;
    case FormatXml:
        filter = QStringLiteral("Tuvo/ViLo (*.xml *.XML);;");
        break;
    case FormatCompressedXml:
        filter = QStringLiteral("ViLo compressed (*.xqz *.XQZ);;");
        break;
    case FormatXmlAny:
        filter = QStringLiteral("ViLo  (*.xml *.XML *.xqz *.XQZ);;");
        break;
    case FormatPdf:
        filter = QStringLiteral("PDF (*.pdf *.PDF);;");
        break;
    // Both CSV kinds share one filter.
    case FormatJudgementCsv:
    case FormatQuibCsv:
        filter = QStringLiteral("CVS-Export (*.csv *.CSV);;");
        break;
    case FormatJudgementXls:
        filter = QStringLiteral("Excel-Export (*.xls *.XLS);;");
        break;
    case FormatDatabase:
        filter = QStringLiteral("ViLo/Zelmo-Qt Datanbank (*.ldb *.LDB);;");
        break;
    case FormatHKG:
        filter = QStringLiteral("HKG - CAHK (*.xls *.XLS *.xlsx *.XLSX);;");
        break;
    case FormatQuibXml:
        filter = QStringLiteral("Xml Meldung (*.XML *.xml);;");
        break;
    default:
        break;
    }
    return filter + QStringLiteral("Alle Dateien (*)");
}

/** Adds the kind's extension; a kind without one leaves the name as it is. */
void addExtension(QString &name, int code)
{
    // fileFormatExtension returns an empty string for codes outside its table and for kinds
    // without an extension, so such codes leave the name unchanged.
    const QString extension = QString::fromLatin1(fileFormatExtension(code));
    if (!extension.isEmpty())
        ensureSuffix(name, extension);
}

} // namespace

DateiDialog::DateiDialog(
    QWidget *parent, bool import, const FileFormatChoice *formats, int defaultCode, bool *interactive)
    : QDialog(parent), m_import(import), m_interactive(interactive)
{
    // A caller's list must end with an entry whose name is null, because only that stops the loop.
    if (!formats)
        formats = import ? kImportFormats : kExportFormats;
    for (const FileFormatChoice *choice = formats; choice->name; ++choice)
        m_formats.append(TuvoDBString(QString::fromUtf8(choice->name), choice->code));

    // Every widget is placed in content, which is handed to the touch area by setTouchWidget at
    // the end.
    auto *area = new TuvoTouchArea(this); // fills the dialog
    auto *content = new QWidget(area);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    setWindowTitle(
        QStringLiteral("%1 %2 Dialog")
            .arg(QStringLiteral("ViLo2008-Qt"), import ? QStringLiteral("Import") : QStringLiteral("Export")));
    column->addWidget(new QLabel(tr("Wählen Sie bitte Format und Name der Datei aus."), content));

    auto *grid = new QGridLayout();
    grid->setSpacing(10);
    grid->setColumnStretch(1, 10);
    column->addLayout(grid, 10);

    grid->addWidget(new QLabel(tr("Format:"), content), 0, 0, Qt::AlignRight);
    m_format = new TuvoDBSelector(content, 0);
    m_format->setObjectName(QStringLiteral("format"));
    m_format->setEntries(m_formats);
    // Icons are set by index, and index i is the i-th entry appended from the list above.
    for (int i = 0; i < m_formats.size(); ++i)
        m_format->setItemIcon(i, fileKindIcon(m_formats.at(i).id()));
    m_format->setCurrentID(defaultCode);
    m_format->adjustSize();
    grid->addWidget(m_format, 0, 1, Qt::AlignLeft);

    grid->addWidget(new QLabel(applicationText(kFileText) + QLatin1Char(':'), content), 1, 0, Qt::AlignRight);
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("fileName"));
    // The selector was sized just before, so the name field is at least as wide as it.
    m_name->setMinimumWidth(m_format->width());
    m_name->setInputMethodHints(Qt::ImhNoPredictiveText);
    grid->addWidget(m_name, 1, 1, Qt::AlignLeft);
    auto *browse = new QPushButton(baseText(kBrowseText), content);
    browse->setObjectName(QStringLiteral("browse"));
    // Only Ok is the default button, so Enter in the name field triggers Ok and with it the checks
    // in done().
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &DateiDialog::BrowseFile);
    grid->addWidget(browse, 1, 2);

    // The switch exists only when the caller passed a flag to write to; otherwise
    // m_interactiveButton stays null, and setInteractive tests for that.
    if (m_interactive) {
        m_interactiveButton = new QRadioButton(tr("interactive"), content);
        m_interactiveButton->setObjectName(QStringLiteral("interactive"));
        // Alone in its group a radio button could never be switched off again.
        m_interactiveButton->setAutoExclusive(false);
        // The state is set before the connect, so the initial value does not pass through
        // toggleInteractiv.
        m_interactiveButton->setChecked(*m_interactive);
        connect(m_interactiveButton, &QRadioButton::toggled, this, &DateiDialog::toggleInteractiv);
        grid->addWidget(m_interactiveButton, 2, 1);
    }

    auto *ok = new QPushButton(baseText(kOkText), content);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    // accept() reaches the overridden done(), so Ok closes the dialog only after the name passes
    // its checks.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 3, 1, Qt::AlignRight);
    auto *cancel = new QPushButton(baseText(kCancelText), content);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(cancel, 3, 2);

    area->setTouchWidget(content);
    m_name->setFocus();
    adjustSize();
    setModal(true);
}

void DateiDialog::setPath(const QString &path)
{
    // For example, "/home/x" becomes "/home/x/", while an empty path stays empty and adds no
    // side-bar place.
    m_path = path;
    if (!m_path.isEmpty() && !m_path.endsWith(QLatin1Char('/')))
        m_path += QLatin1Char('/');
}

void DateiDialog::setFilename(const QString &name)
{
    m_name->setText(name);
    // In import mode the kind follows the file's suffix and, for XML and CSV, its first bytes.
    // Remembering the name lets done() skip detection when the name is unchanged.
    if (m_import) {
        m_format->setCurrentID(detectFileFormat(QFileInfo(name)));
        m_detectedName = name;
    }
}

int DateiDialog::getFormat(bool onlyIfAccepted) const
{
    // Before exec() has finished, or after a cancel, this returns 0.
    if (onlyIfAccepted && result() != QDialog::Accepted)
        return 0;
    return m_format->currentID();
}

QString DateiDialog::getFilename() const
{
    qCDebug(zelmoWidgets) << "DateiDialog::getFilename" << m_name->text();
    // After Ok the field holds the checked name, with the folder and extension that done() added.
    return result() == QDialog::Accepted ? m_name->text() : QString();
}

void DateiDialog::setInteractive(bool state)
{
    if (m_interactiveButton)
        m_interactiveButton->setChecked(state);
}

void DateiDialog::toggleInteractiv(bool checked)
{
    qCDebug(zelmoWidgets, "DateiDialog::toggleInteractiv=%d", int(checked));
    // Writes through to the caller's flag, which must still be alive.
    if (m_interactive)
        *m_interactive = checked;
}

void DateiDialog::BrowseFile()
{
    FileChooserRequest request;
    request.caption = m_import ? tr("Auswahl der Importdatei") : tr("Auswahl der Exportdatei");
    // Without a name the remembered folder, else the user's documents (by the chooser), never the program's folder.
    if (!m_name->text().isEmpty())
        request.startPath = QDir::current().absoluteFilePath(m_name->text());
    else
        request.startPath = m_path;
    // The filter follows the kind selected now, so changing the kind before browsing changes which
    // files are listed.
    request.nameFilters = ChooserSeam::splitFilter(browserFilter(m_format->currentID()));
    // Overwrite is not confirmed here, because checkExport asks at Ok.
    request.options = QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog;
    if (!request.startPath.isEmpty())
        request.places.append(QUrl::fromLocalFile(QFileInfo(request.startPath).absolutePath()));
    if (!m_path.isEmpty())
        request.places.append(QUrl::fromLocalFile(m_path));
    // defaultDocumentFolder also creates the folder when it is missing.
    request.places.append(QUrl::fromLocalFile(defaultDocumentFolder()));
    request.places.append(QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    // The computer with its drives.
    request.places.append(QUrl(QStringLiteral("file:")));
    request.iconProvider = &m_icons;
    // An import may only pick an existing file; an export may name a new one.
    request.fileMode = m_import ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
    request.viewMode = QFileDialog::List;

    const FileChooserAnswer answer = ChooserSeam::chooseFile(request, this);
    if (!answer.accepted())
        return;
    // Only the first chosen file is used; in import mode setFilename also detects its kind.
    setFilename(answer.files.first());
    qCDebug(zelmoWidgets) << "DateiDialog::BrowseFile" << m_name->text();
}

void DateiDialog::done(int r)
{
    // Cancel and any other code close the dialog without checks.
    if (r != QDialog::Accepted) {
        QDialog::done(r);
        return;
    }
    QString name = m_name->text();
    // With an empty name the dialog stays open after the warning.
    if (name.isEmpty()) {
        MessageSeam::inform(this, MessageBox::Warning, QString(), QStringLiteral("keine Datei ausgewählt"));
        return;
    }
    const QFileInfo given(name);
    // A name with no folder part that does not exist as given is looked for in the document
    // folder. For example, "liste" becomes the home folder's "Kunstrad/liste".
    if (!given.exists() && given.fileName() == name)
        name.prepend(defaultDocumentFolder());
    // On a failed check QDialog::done is not called, so the dialog stays open and the field keeps
    // the user's text.
    if (!(m_import ? checkImport(name) : checkExport(name)))
        return;
    // A typed or pasted name decides the kind as a browsed one does, by suffix and
    // first bytes; a kind the user chose after browsing stays.
    if (m_import && name != m_detectedName)
        setFilename(name);
    // Writes the checked name back, so getFilename returns the completed name.
    m_name->setText(name);
    QDialog::done(r);
}

bool DateiDialog::checkImport(QString &name)
{
    // The extension is tried only when the name as given does not exist. For example, "liste" with
    // the Vasku kind tries "liste.xml".
    if (!QFileInfo::exists(name))
        addExtension(name, m_format->currentID());
    if (!QFileInfo::exists(name)) {
        MessageSeam::inform(
            this, MessageBox::Warning, QString(), QStringLiteral("die angegebene Datei existiert nicht"));
        return false;
    }
    // Opening tells more than the mode bits, which do not bind root.
    QFile file(name);
    // The file is closed again when the QFile goes out of scope.
    if (!file.open(QIODevice::ReadOnly)) {
        MessageSeam::inform(this, MessageBox::Warning, QString(), QStringLiteral("die Datei ist nicht lesebar"));
        return false;
    }
    return true;
}

bool DateiDialog::checkExport(QString &name)
{
    // The extension is added before the existence test, so the question names the file that will
    // actually be written.
    addExtension(name, m_format->currentID());
    if (!QFileInfo::exists(name))
        return true;

    // The question breaks its line with "\n": plain text, which also shows any file name as it is.
    if (MessageSeam::ask(this, windowTitle(), baseText(kReplaceQuestionText).arg(name),
            MessageBox::Yes | MessageBox::Abort, MessageBox::Yes, MessageBox::Information, Qt::PlainText)
        != MessageBox::Yes)
        return false;

    // The writer replaces the file only after a complete write, so the old
    // one stays until then. Here it must only be writable: opened for
    // appending, which changes nothing in it.
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    // The name is HTML-escaped because this message is shown as rich text.
    MessageSeam::inform(this, MessageBox::Information, windowTitle(),
        tr("Die Datei <b>%1 kann nicht überschrieben werden</b>!<br><br>Entweder es fehlen die benötigten "
           "<b>Rechte</b>, oder die Datei wird von einem <b>anderen Programm verwendet</b>.")
            .arg(name.toHtmlEscaped()),
        Qt::RichText);
    return false;
}
