// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ProgramFolder.h"

#include <QTemporaryDir>
#include <QtTest>

// A fresh, empty program folder for one test: every data path of the program lands below it.
class TestProgramFolder {
public:
    TestProgramFolder() {
        QVERIFY2(FDir.isValid(), "cannot create a temporary folder");
        SetProgramFolder(FDir.path());
    }
    ~TestProgramFolder() { SetProgramFolder(QString()); }
    QString path() const { return FDir.path(); }
    QString filePath(const QString& name) const { return FDir.filePath(name); }

private:
    QTemporaryDir FDir;
};
