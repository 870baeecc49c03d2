#ifndef CHOOSERSEAM_H
#define CHOOSERSEAM_H

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QFileIconProvider;
class QWidget;

/** What a file dialog would be asked: everything a responder needs to answer it. */
struct FileChooserRequest
{
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    QString caption;
    /** The folder to start in, or a file in it that the dialog preselects. */
    QString startPath;
    /** Name filters such as "PNG ( *.png )"; empty shows every file. */
    QStringList nameFilters;
    /** The filter chosen at the start; empty keeps the first. */
    QString selectedFilter;
    QFileDialog::Options options;
    /** Side-bar places in order; empty keeps the dialog's own. */
    QList<QUrl> places;
    QFileDialog::ViewMode viewMode = QFileDialog::Detail;
    /** Icons of the listed files; not owned, null for the default icons. */
    QFileIconProvider *iconProvider = nullptr;
};

/** The answer to a file request: no files means the user cancelled. */
struct FileChooserAnswer
{
    QStringList files;
    /** The name filter selected when the dialog was accepted. */
    QString selectedFilter;

    bool accepted() const { return !files.isEmpty(); }
};

/** What a font dialog would be asked. */
struct FontChooserRequest
{
    QFont initial;
    QString title;
    QFontDialog::FontDialogOptions options;
};

/** The answer to a font request; a cancelled dialog answers not accepted. */
struct FontChooserAnswer
{
    bool accepted = false;
    QFont font;
};

/** What a colour dialog would be asked. */
struct ColourChooserRequest
{
    QColor initial;
    QString title;
    QColorDialog::ColorDialogOptions options;
    /**
     * Called with every colour the user points at while the dialog is open,
     * so a caller can show it at once; may be empty.
     */
    std::function<void(const QColor &)> currentChanged;
};

/**
 * The one place where the program asks the user for a file name (to open or
 * to save), a font or a colour. By default it runs the real Qt dialogs. Tests
 * install a responder (RecordingChooser in the test support) that records
 * each request and answers it, so no test blocks on a modal chooser; the test
 * main installs a guard that fails a test whose request nobody answers.
 */
class ChooserSeam
{
public:
    /** Answers the requests instead of the real dialogs. */
    class Responder
    {
    public:
        virtual ~Responder();
        virtual FileChooserAnswer chooseFile(const FileChooserRequest &request) = 0;
        virtual FontChooserAnswer chooseFont(const FontChooserRequest &request) = 0;
        /** The chosen colour, or an invalid colour when cancelled. */
        virtual QColor chooseColour(const ColourChooserRequest &request) = 0;
    };

    /** Runs a file dialog (or asks the responder). */
    static FileChooserAnswer chooseFile(const FileChooserRequest &request, QWidget *parent = nullptr);
    /**
     * One existing file to open, or an empty text when cancelled. The filter
     * holds name filters separated by ";;", as Qt's file dialog takes them;
     * selectedFilter, when given, is the filter to start with and receives the
     * one the user chose.
     */
    static QString openFileName(QWidget *parent, const QString &caption, const QString &startPath = QString(),
        const QString &filter = QString(), QString *selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options());
    /** A file name to save under (the dialog asks before overwriting), or an empty text when cancelled. */
    static QString saveFileName(QWidget *parent, const QString &caption, const QString &startPath = QString(),
        const QString &filter = QString(), QString *selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options());

    /** Runs a font dialog (or asks the responder). */
    static FontChooserAnswer chooseFont(const FontChooserRequest &request, QWidget *parent = nullptr);
    /** Runs a colour dialog (or asks the responder): the colour, or an invalid one when cancelled. */
    static QColor chooseColour(const ColourChooserRequest &request, QWidget *parent = nullptr);

    /** Installs a responder (not owned); null restores the real dialogs. */
    static void setResponder(Responder *responder);
    static bool hasResponder();
    /** The installed responder, null while the real dialogs run. */
    static Responder *responder();

    /** Splits a filter text of Qt's file dialogs ("A (*.a);;B (*.b)") into its name filters. */
    static QStringList splitFilter(const QString &filter);
};

#endif
