#ifndef RELEASENOTESDIALOG_H
#define RELEASENOTESDIALOG_H

#include <QDialog>

class QCheckBox;

/**
 * Shows the release notes of a newer version: the version, the notes as the
 * service sent them, the link to the edition's info page and, when the
 * download is offered, the question whether to download and install it now
 * ("Ja" accepts, "Nein" rejects; without the offer a single "OK" rejects).
 * A check box asks not to be told about this version again.
 *
 * The notes are outside input: they load no images or other resources, and
 * only http and https links are opened, in the user's browser through
 * `LaunchSeam`. They are shown as `safeNotes` makes them, so no size or
 * nesting of theirs can crash or freeze the text layout.
 */
class ReleaseNotesDialog : public QDialog
{
    Q_OBJECT

public:
    /** `version` is a checked version text; `infoAddress` the info page. */
    ReleaseNotesDialog(const QString &version, const QString &notes, const QString &infoAddress, bool offerDownload);

    /** The box "über diese Version nicht mehr informieren." is ticked. */
    bool dontTellAgain() const;

    /**
     * The notes as they are shown: the first `maxNotesChars` characters, with
     * only a flat set of text tags kept (paragraphs, breaks, emphasis, lists,
     * headings and http(s) links, without attributes but a link's address),
     * nested no deeper than `maxNotesDepth`; every other tag is dropped and
     * its text kept, the text of scripts and styles dropped as well.
     */
    static QString safeNotes(const QString &notes);
    static constexpr int maxNotesChars = 64 * 1024;
    static constexpr int maxNotesDepth = 6;

private:
    QCheckBox *dontTellBox = nullptr;
};

#endif
