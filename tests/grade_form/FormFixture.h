#pragma once
#include "FakePlatformServices.h"
#include "PreferencesClass.h"
#include "PrintKopfnotenformularWindow.h"
#include "RatingFixture.h"

#include "App.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// What the form tests share: a temporary folder, scripted dialogs, an App with settings, and a
// record loaded from the library the App has open.
class FormFixture
{
protected:
    // For init(): everything fresh.
    void setUp()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<FakePlatformServices>();
        m_app = std::make_unique<App>();
        m_app->pPrefs = std::make_unique<PreferencesClass>();
    }

    // For cleanup(): the form window first, then the rest in reverse order.
    void tearDown()
    {
        if (PrintKopfnotenformularWindow::exists())
            delete PrintKopfnotenformularWindow::instance();
        m_record.reset();
        m_app.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Opens a sentence library in the App and loads a fresh record from it.
    void openLibrary(const QString& path)
    {
        QVERIFY(m_app->OpenSentenceDBwithName(path));
        m_record = std::make_unique<Schueler>();
        KopfnotenLoad::load(m_app->pSentenceDB.get(), *m_record);
    }

    // A copy of the sample library, opened.
    void useSample()
    {
        const QString path = m_dir->filePath(QStringLiteral("Formulierungshilfen.vqd"));
        QVERIFY(QFile::copy(QStringLiteral(KV_BINARY_DIR "/Formulierungshilfen.vqd"), path));
        openLibrary(path);
        QVERIFY(m_record->criterionCount() > 0);
    }

    // Rates every criterion: the first 0, then 1 to 5, then round again.
    void rateAll()
    {
        int n = 0;
        for (int i = 0; i < m_record->rowCount(); ++i) {
            const Schueler::KNRow row = m_record->row(i);
            if (!row.sgn.isEmpty())
                m_record->setRating(row.mainCat, row.subCat, row.sgn, n++ % 6);
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformServices> m_services;
    std::unique_ptr<App> m_app;
    std::unique_ptr<Schueler> m_record;
};
