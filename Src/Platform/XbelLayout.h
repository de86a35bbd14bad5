#pragma once

#include <QByteArrayView>

#include <optional>

namespace velto {

// Where the parts of a desktop bookmark list ("recently-used.xbel") lie, found in one
// pass over its bytes that also checks that the list is well-formed UTF-8 XML with an
// "xbel" root. Offsets are bytes into the list. The pass reads at memory speed, so a
// list of many megabytes costs a few milliseconds.
struct TXbelLayout {
    // The root's start tag, "<xbel ...>" or "<xbel .../>".
    qsizetype RootFrom = 0;
    qsizetype RootTo = 0;
    bool RootEmpty = false;
    // Where "</xbel>" starts; -1 for an empty root.
    qsizetype RootEnd = -1;
    // The first "bookmark" child of the root whose "href" is the URI asked for, or -1.
    qsizetype EntryFrom = -1;
    qsizetype EntryTo = -1;

    // Nothing when the list does not parse, is not UTF-8 or has another root. A document
    // type is skipped unless it has an internal subset, whose entities the list could
    // use: such a list is refused.
    static std::optional<TXbelLayout> Scan(QByteArrayView List, QByteArrayView Uri);
};

} // namespace velto
