// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/XmlWriteBack.h"

#include <QDomDocument>

namespace {

// Writes the instruction alone before a root element and parses that text again. False means the
// reader rejects what the writer makes of it.
bool readsBack(const QDomNode& instruction) {
    QDomDocument probe;
    probe.appendChild(probe.importNode(instruction, false));
    probe.appendChild(probe.createElement(QStringLiteral("head")));
    QDomDocument again;
    return again.setContent(probe.toByteArray());
}

} // namespace

void DropUnreadableInstructions(QDomNode parent) {
    for (QDomNode node = parent.firstChild(); !node.isNull();) {
        // Taken before any removal, because a removed node is detached from its siblings and could
        // no longer lead to the rest of the list.
        const QDomNode next = node.nextSibling();
        if (node.isProcessingInstruction()) {
            if (!readsBack(node))
                parent.removeChild(node);
        } else if (node.hasChildNodes()) {
            DropUnreadableInstructions(node);
        }
        node = next;
    }
}

bool ReadsBackAsXml(const QByteArray& bytes) {
    QDomDocument doc;
    return doc.setContent(bytes) && !doc.documentElement().isNull();
}
