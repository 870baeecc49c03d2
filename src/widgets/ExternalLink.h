#ifndef EXTERNALLINK_H
#define EXTERNALLINK_H

class QUrl;

/** An http or https address. */
bool isWebAddress(const QUrl &url);

/**
 * Whether a link may be handed to the desktop: a web address with a host, or
 * a local file (no other machine's share) with the suffix of a document,
 * picture or video. The pages that carry such links are files beside the
 * program that anyone can edit, so nothing else is ever started from them.
 */
bool isAllowedExternalLink(const QUrl &url);

#endif
