// Time the store needs for one class change and one category click, on a library twenty times
// the size of the sample. Run by hand: ./bench/bench_store
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"
#include "SentenceStore.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class BenchStore : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<SentenceDatabase> m_db;
    SentenceStore m_store;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = SentenceSchema::createDatabase(m_dir.filePath("big.vqd"), true, true, true, true, {});
        QVERIFY(m_db);
        SentenceImport import(*m_db, [](const QString& e) { qWarning("%s", qPrintable(e)); });
        const auto blocks = SentenceImport::readLines(QStringLiteral(KV_DATA_DIR "/Formulierungshilfen.txt"));
        const auto standard = SentenceImport::readLines(QStringLiteral(KV_DATA_DIR "/Standardformulierungen.txt"));
        const auto grades = SentenceImport::readLines(QStringLiteral(KV_DATA_DIR "/Kopfnotenformulierungen.txt"));
        QVERIFY(blocks && standard && grades);
        m_db->connection().transaction();
        for (int copy = 0; copy < 20; ++copy) {
            // Each copy gets its own block numbers and categories, so the lists grow too.
            QStringList lines;
            for (const QString& line : *blocks) {
                QStringList f = line.split(u'\t');
                f[2] = QString::number(f[2].toInt() + copy * 1000);
                if (copy > 0)
                    f[4] += QStringLiteral(" %1").arg(copy);
                lines << f.join(u'\t');
            }
            import.importSentenceBlocks(lines);
            import.importStandardSentences(*standard);
            import.importKopfnoten(*grades);
        }
        m_db->connection().commit();
        m_store.setDatabase(m_db.get());
        QSqlQuery count = m_db->SQLSelect("SELECT count(*) FROM Saetze");
        qInfo("library: %d sentence blocks", count.next() ? count.value(0).toInt() : 0);
    }

    void classChange()
    {
        QBENCHMARK {
            m_store.GetCategories("3");
            m_store.GetStdCategories();
            m_store.GetSuperCategories("3");
        }
    }

    void categoryClick()
    {
        QBENCHMARK {
            m_store.GetMainCats("3", "Deutsch");
            m_store.GetSubCats("3", "Deutsch", "Lesen 7");
            m_store.GetSubCatSections("3", "Deutsch", "Lesen 7", "Lesefluss");
            m_store.GetSentences2Category("Deutsch", "Lesen 7", "Lesefluss", "2", 3, false, false);
        }
    }
};

QTEST_GUILESS_MAIN(BenchStore)
#include "bench_store.moc"
