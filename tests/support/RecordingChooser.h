#ifndef RECORDINGCHOOSER_H
#define RECORDINGCHOOSER_H

#include "widgets/ChooserSeam.h"

#include <QList>

/**
 * Answers every file, font and colour request of the code under test while
 * it lives: records each request and answers with the next queued answer of
 * its kind. A request with no answer queued fails the running test (and is
 * answered as cancelled): a test says what the user does, cancelling too. On
 * destruction the responder that was installed before it is back.
 */
class RecordingChooser : public ChooserSeam::Responder
{
public:
    RecordingChooser();
    ~RecordingChooser() override;
    Q_DISABLE_COPY(RecordingChooser)

    /** Queues a file answer: the user picks file with the given name filter selected. */
    void answerFile(const QString &file, const QString &selectedFilter = QString());
    void answerFiles(const QStringList &files, const QString &selectedFilter = QString());
    /** Queues a cancelled file dialog. */
    void cancelFile();
    void answerFont(const QFont &font);
    void cancelFont();
    /**
     * Queues a colour answer. The colours in pointedAt are reported to the
     * request's currentChanged, in order, before the dialog answers.
     */
    void answerColour(const QColor &colour, const QList<QColor> &pointedAt = QList<QColor>());
    void cancelColour(const QList<QColor> &pointedAt = QList<QColor>());

    QList<FileChooserRequest> fileRequests;
    QList<FontChooserRequest> fontRequests;
    QList<ColourChooserRequest> colourRequests;

    /** Answers queued but not asked for yet, of every kind. */
    int pendingAnswers() const { return m_files.size() + m_fonts.size() + m_colours.size(); }

    FileChooserAnswer chooseFile(const FileChooserRequest &request) override;
    FontChooserAnswer chooseFont(const FontChooserRequest &request) override;
    QColor chooseColour(const ColourChooserRequest &request) override;

private:
    struct ColourAnswer
    {
        QColor colour;
        QList<QColor> pointedAt;
    };

    QList<FileChooserAnswer> m_files;
    QList<FontChooserAnswer> m_fonts;
    QList<ColourAnswer> m_colours;
    ChooserSeam::Responder *m_previous;
};

/**
 * Installed for the whole test run: a file, font or colour request that no
 * RecordingChooser answers fails the running test (with its caption) and is
 * answered as cancelled, instead of opening a modal dialog.
 */
void installUnexpectedChooserGuard();

#endif
