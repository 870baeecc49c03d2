/*
 * Routes every file, font and colour request either to an installed responder or to a real Qt
 * dialog run through DialogSeam. The responder sits in one function-local static that
 * setResponder, hasResponder and responder share; each chooser checks it first and, when it is
 * set, calls TuvoDB::nothingHeldWhileAsking before handing the request on. openFileName and
 * saveFileName build a request, split the filter text and reduce the answer to one file name.
 */
#include "widgets/ChooserSeam.h"

#include "db/TuvoDB.h"
#include "widgets/DialogSeam.h"

#include <QFileIconProvider>
#include <QStandardPaths>

namespace {

// Returned by reference, so setResponder can assign the slot that every chooser reads.
ChooserSeam::Responder *&responderSlot()
{
    static ChooserSeam::Responder *responder = nullptr;
    return responder;
}

// The request is taken by value so the filters can be filled in; a cancelled answer leaves
// *selectedFilter as it was.
QString oneFileName(FileChooserRequest request, QWidget *parent, const QString &filter, QString *selectedFilter)
{
    request.nameFilters = ChooserSeam::splitFilter(filter);
    if (selectedFilter)
        request.selectedFilter = *selectedFilter;
    const FileChooserAnswer answer = ChooserSeam::chooseFile(request, parent);
    if (!answer.accepted())
        return QString();
    if (selectedFilter)
        *selectedFilter = answer.selectedFilter;
    // accepted() means the list is not empty, so first() has an element; any further selected
    // files are dropped.
    return answer.files.first();
}

} // namespace

ChooserSeam::Responder::~Responder() = default;

FileChooserAnswer ChooserSeam::chooseFile(const FileChooserRequest &given, QWidget *parent)
{
    // A copy, so the start path can be filled in without changing the caller's request.
    FileChooserRequest request(given);
    // The working directory is the program's folder: with nothing stored the user's documents are the place.
    if (request.startPath.isEmpty())
        request.startPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (responderSlot()) {
        // Answered here, the chooser never reaches the dialog seam, which looks for a held file otherwise.
        TuvoDB::nothingHeldWhileAsking("chooser");
        return responderSlot()->chooseFile(request);
    }

    // The constructor preselects the file when the start path names one.
    QFileDialog dialog(parent, request.caption, request.startPath);
    dialog.setOptions(request.options);
    dialog.setAcceptMode(request.acceptMode);
    dialog.setFileMode(request.fileMode);
    dialog.setViewMode(request.viewMode);
    // Filters, sidebar places and icons are set only when given, so the dialog otherwise keeps its
    // own defaults.
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    if (!request.places.isEmpty())
        dialog.setSidebarUrls(request.places);
    if (request.iconProvider)
        dialog.setIconProvider(request.iconProvider);
    // A rejected dialog returns an answer without files, which accepted() reads as cancelled.
    if (DialogSeam::exec(dialog) != QDialog::Accepted)
        return FileChooserAnswer();
    return { dialog.selectedFiles(), dialog.selectedNameFilter() };
}

QString ChooserSeam::openFileName(QWidget *parent, const QString &caption, const QString &startPath,
    const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    FileChooserRequest request;
    request.caption = caption;
    request.startPath = startPath;
    request.options = options;
    return oneFileName(request, parent, filter, selectedFilter);
}

QString ChooserSeam::saveFileName(QWidget *parent, const QString &caption, const QString &startPath,
    const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    FileChooserRequest request;
    // AnyFile lets the user type a name that does not exist yet.
    request.acceptMode = QFileDialog::AcceptSave;
    request.fileMode = QFileDialog::AnyFile;
    request.caption = caption;
    request.startPath = startPath;
    request.options = options;
    return oneFileName(request, parent, filter, selectedFilter);
}

FontChooserAnswer ChooserSeam::chooseFont(const FontChooserRequest &request, QWidget *parent)
{
    if (responderSlot()) {
        TuvoDB::nothingHeldWhileAsking("chooser");
        return responderSlot()->chooseFont(request);
    }

    // What QFontDialog::getFont does, run through the dialog seam.
    QFontDialog dialog(parent);
    dialog.setOptions(request.options);
    dialog.setCurrentFont(request.initial);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    FontChooserAnswer answer;
    // With NoButtons the answer counts as accepted whatever exec returns, so the font shown last
    // is taken.
    answer.accepted = DialogSeam::exec(dialog) == QDialog::Accepted || request.options.testFlag(QFontDialog::NoButtons);
    // A cancelled dialog hands back the initial font, so callers can use the font either way.
    answer.font = answer.accepted ? dialog.selectedFont() : request.initial;
    return answer;
}

QColor ChooserSeam::chooseColour(const ColourChooserRequest &request, QWidget *parent)
{
    if (responderSlot()) {
        TuvoDB::nothingHeldWhileAsking("chooser");
        return responderSlot()->chooseColour(request);
    }

    QColorDialog dialog(request.initial, parent);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setOptions(request.options);
    // Connected to this dialog only; the connection ends when the dialog is destroyed at the end
    // of this call.
    if (request.currentChanged)
        QObject::connect(&dialog, &QColorDialog::currentColorChanged, request.currentChanged);
    // An invalid QColor stands for cancel, the same answer a responder gives.
    if (DialogSeam::exec(dialog) != QDialog::Accepted)
        return QColor();
    return dialog.selectedColor();
}

void ChooserSeam::setResponder(Responder *responder)
{
    // Not owned: the slot must be set back to null before the responder is deleted, or later
    // choosers call a freed object.
    responderSlot() = responder;
}

bool ChooserSeam::hasResponder()
{
    return responderSlot() != nullptr;
}

ChooserSeam::Responder *ChooserSeam::responder()
{
    return responderSlot();
}

QStringList ChooserSeam::splitFilter(const QString &filter)
{
    QStringList filters;
    // SkipEmptyParts drops empty parts and the trim check drops parts of only blanks: " A (*.a) ;;
    // ;;B (*.b)" gives "A (*.a)" and "B (*.b)".
    for (const QString &part : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            filters.append(trimmed);
    }
    return filters;
}
