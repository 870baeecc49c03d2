#ifndef DATEIDIALOG_H
#define DATEIDIALOG_H

#include "db/TuvoDBString.h"
#include "widgets/IconProvider.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QRadioButton;
class TuvoDBSelector;

/** One entry of a file dialog's format list: display name and file kind. A null name ends a list. */
struct FileFormatChoice
{
    const char *name;
    int code;
};

/**
 * The dialog in which the user chooses a file and its kind for an import or
 * an export. Before it closes with Ok it checks the name: an import file
 * must exist and be readable (a bare name is looked for in the document
 * folder, with the kind's extension); an export name gets the kind's
 * extension, and an existing file is to be replaced only after a question
 * and only when it can be written. The old file stays in place: the writer
 * replaces it after a complete write.
 *
 * Callers construct it (or keep one), optionally set path and name, run
 * exec() and read getFilename() and getFormat().
 */
class DateiDialog : public QDialog
{
    Q_OBJECT

public:
    /**
     * formats: the choices, ended by an entry with a null name; null for the
     * built-in list of the mode. defaultCode is chosen when the list has it.
     * interactive, when given, is shown by an "interactive" switch that
     * writes it back (not owned; must outlive the dialog).
     */
    DateiDialog(QWidget *parent, bool import, const FileFormatChoice *formats = nullptr, int defaultCode = 0,
        bool *interactive = nullptr);

    /** The folder offered in the browser's side bar; "/" is appended when missing. */
    void setPath(const QString &path);
    /** Puts the name into the name field; an import dialog also chooses the kind it detects. */
    void setFilename(const QString &name);
    /** The chosen kind; 0 when onlyIfAccepted is set and the dialog was not accepted. */
    int getFormat(bool onlyIfAccepted) const;
    /** The checked name after Ok; empty otherwise. */
    QString getFilename() const;
    void setInteractive(bool state);

public slots:
    void done(int r) override;
    void BrowseFile();
    void toggleInteractiv(bool checked);

private:
    bool checkImport(QString &name);
    bool checkExport(QString &name);

    bool m_import;
    QList<TuvoDBString> m_formats;
    TuvoDBSelector *m_format = nullptr;
    QLineEdit *m_name = nullptr;
    QString m_path;
    /** The name whose kind was last detected; a different one at Ok is detected again. */
    QString m_detectedName;
    bool *m_interactive = nullptr;
    QRadioButton *m_interactiveButton = nullptr;
    IconProvider m_icons;
};

#endif
