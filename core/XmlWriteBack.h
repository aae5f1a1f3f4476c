// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDomNode>

// What the XML files the program rewrites (settings, histories, the change list) share: the reader
// takes some processing instructions that it cannot read back once written (a target it let through
// is written with a space after it, which it then rejects). They carry nothing of ours; keeping one
// would make the program's own rewritten file unreadable at the next start.
void DropUnreadableInstructions(QDomNode parent);

// Whether bytes read back as a document with a root element: the last check before a file is replaced.
bool ReadsBackAsXml(const QByteArray& bytes);
