/*
 * Stands in for the file, font and colour dialogs. The constructor puts this object in place of
 * the seam's current responder, and the destructor puts that responder back, so nested instances
 * must be destroyed in the reverse order of their creation. The answer and cancel methods fill one
 * first-in, first-out queue per kind. Each choose method records its request and then takes the
 * oldest answer of its kind. A free function installs a guard that fails the test on any dialog
 * nobody scripted.
 */
#include "RecordingChooser.h"

#include "TestFailure.h"

// The previous responder is read before setResponder replaces it, so the destructor can hand the
// seam back unchanged.
RecordingChooser::RecordingChooser() : m_previous(ChooserSeam::responder())
{
    ChooserSeam::setResponder(this);
}

RecordingChooser::~RecordingChooser()
{
    ChooserSeam::setResponder(m_previous);
}

void RecordingChooser::answerFile(const QString &file, const QString &selectedFilter)
{
    // A single file is stored as a one-element list, so chooseFile returns the same shape for
    // single and multiple selections.
    answerFiles(QStringList { file }, selectedFilter);
}

void RecordingChooser::answerFiles(const QStringList &files, const QString &selectedFilter)
{
    m_files.append({ files, selectedFilter });
}

void RecordingChooser::cancelFile()
{
    // A default-constructed answer stands for a cancelled dialog, which is also what chooseFile
    // returns when its queue is empty.
    m_files.append(FileChooserAnswer());
}

void RecordingChooser::answerFont(const QFont &font)
{
    m_fonts.append({ true, font });
}

void RecordingChooser::cancelFont()
{
    m_fonts.append(FontChooserAnswer());
}

void RecordingChooser::answerColour(const QColor &colour, const QList<QColor> &pointedAt)
{
    m_colours.append({ colour, pointedAt });
}

void RecordingChooser::cancelColour(const QList<QColor> &pointedAt)
{
    // An invalid QColor is the cancel answer. The pointedAt colours are still reported first, like
    // a user who points at colours and then cancels.
    m_colours.append({ QColor(), pointedAt });
}

FileChooserAnswer RecordingChooser::chooseFile(const FileChooserRequest &request)
{
    fileRequests.append(request);
    // The request is recorded even when it then fails the test, so the test can still inspect what
    // was asked.
    if (m_files.isEmpty()) {
        failTest("file request without a queued answer: " + request.caption);
        return FileChooserAnswer();
    }
    // takeFirst hands out answers in the order they were queued. For example, answerFile(a)
    // followed by cancelFile() answers the first request with a and cancels the second.
    return m_files.takeFirst();
}

FontChooserAnswer RecordingChooser::chooseFont(const FontChooserRequest &request)
{
    fontRequests.append(request);
    if (m_fonts.isEmpty()) {
        failTest("font request without a queued answer: " + request.title);
        return FontChooserAnswer();
    }
    return m_fonts.takeFirst();
}

QColor RecordingChooser::chooseColour(const ColourChooserRequest &request)
{
    colourRequests.append(request);
    if (m_colours.isEmpty()) {
        failTest("colour request without a queued answer: " + request.title);
        return QColor();
    }
    const ColourAnswer answer = m_colours.takeFirst();
    // currentChanged is optional. Each pointedAt colour goes to it in order before the answer
    // returns, so pointedAt {red, blue} gives two calls, red then blue.
    if (request.currentChanged) {
        for (const QColor &colour : answer.pointedAt)
            request.currentChanged(colour);
    }
    return answer.colour;
}

namespace {

class UnexpectedChooserGuard : public ChooserSeam::Responder
{
public:
    FileChooserAnswer chooseFile(const FileChooserRequest &request) override
    {
        failTest("unexpected file dialog: " + request.caption);
        return FileChooserAnswer();
    }
    FontChooserAnswer chooseFont(const FontChooserRequest &request) override
    {
        failTest("unexpected font dialog: " + request.title);
        return FontChooserAnswer();
    }
    QColor chooseColour(const ColourChooserRequest &request) override
    {
        failTest("unexpected colour dialog: " + request.title);
        return QColor();
    }
};

} // namespace

void installUnexpectedChooserGuard()
{
    // The function-local static outlives every test, so the seam's pointer to it stays valid for
    // the whole run, and calling this again reinstalls the same object.
    static UnexpectedChooserGuard guard;
    ChooserSeam::setResponder(&guard);
}
