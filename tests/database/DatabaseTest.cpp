#include "DatabaseTarget.h"
#include "LabSchema.h"
#include "ResultsTable.h"
#include "SpoolReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <set>

#include <gtest/gtest.h>

// The lab database's parts that need no server: the connection string, the
// schema's names, and the record read as a spool.

TEST(LabDatabase, AConnectionStringIsReadAsLibpqReadsItAndNeverWithAPassword) {
    const struct {
        const char* given;
        const char* host;
        const char* port;
        const char* dbname;
        const char* user;
        const char* says; // empty: taken
    } cases[]{{"postgresql://bench@labdb:5433/lab", "labdb", "5433", "lab", "bench", ""},
              {"host=/run/postgresql port=5432 dbname=lab", "/run/postgresql", "5432", "lab", "", ""},
              {"postgresql://labdb/lab?sslmode=require", "labdb", "", "lab", "", ""},
              {"postgresql://bench:secret@labdb/lab", "", "", "", "", "a password goes in PGPASSWORD"},
              {"host=labdb password=secret", "", "", "", "", "a password goes in PGPASSWORD"},
              {"host=labdb nosuch=1", "", "", "", "", "invalid connection option"},
              {"postgresql://labdb/lab?nosuch=1", "", "", "", "", "invalid URI query parameter"},
              {"", "", "", "", "", "the connection string is empty"}};
    for (const auto& c : cases) {
        const auto t = databaseTarget(c.given);
        if (*c.says != '\0') {
            ASSERT_TRUE(std::holds_alternative<std::string>(t)) << c.given;
            EXPECT_NE(std::get<std::string>(t).find(c.says), std::string::npos) << std::get<std::string>(t);
            EXPECT_EQ(std::get<std::string>(t).find("secret"), std::string::npos) << "never repeated";
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<DatabaseTarget>(t)) << c.given << ": " << std::get<std::string>(t);
        const DatabaseTarget& d = std::get<DatabaseTarget>(t);
        EXPECT_EQ(d.host, c.host);
        EXPECT_EQ(d.port, c.port);
        EXPECT_EQ(d.dbname, c.dbname);
        EXPECT_EQ(d.user, c.user);
        EXPECT_NE(d.options.find("connect_timeout=5"), std::string::npos) << "a hanging server is given up on";
    }
    const auto ssl = std::get<DatabaseTarget>(databaseTarget("postgresql://labdb/lab?sslmode=require"));
    EXPECT_NE(ssl.options.find("sslmode=require"), std::string::npos);
}

TEST(LabDatabase, EveryRecordColumnHasAColumnOfItsOwnTypeAndName) {
    for (const auto& [title, name] :
         {std::pair{"input power (W)", "input_power_w"},
          std::pair{"phase angle efficiency (%)", "phase_angle_efficiency_pct"},
          std::pair{"U95 efficiency estimates ratio (%)", "u95_efficiency_estimates_ratio_pct"},
          std::pair{"date and time (ISO 8601)", "date_and_time_iso_8601"},
          std::pair{"box INPUT VOLTAGE (V RMS)", "box_input_voltage_v_rms"}}) {
        EXPECT_EQ(LabSchema::sqlName(title), name);
    }
    std::set<std::string> names;
    for (const LabSchema::Column& c : LabSchema::columns()) {
        EXPECT_TRUE(names.insert(c.name).second) << "twice: " << c.name;
        EXPECT_LE(c.name.size(), 63u);
        EXPECT_EQ(c.type == LabSchema::Type::Number, ResultsTable::columnTitled(c.title)->numeric) << c.title;
    }
    EXPECT_EQ(names.size(), ResultsTable::columns().size());
    EXPECT_EQ(LabSchema::columns()[0].type, LabSchema::Type::Time);
    EXPECT_NE(LabSchema::createStatements("1.2.0")[2].find("pass_id uuid NOT NULL"), std::string::npos);
}

namespace {

void write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile f(path);
    ASSERT_TRUE(f.open(mode));
    f.write(bytes);
}

std::string field(const SpoolReader::Pass& p, const char* title) {
    const auto& columns = LabSchema::columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].title == title) {
            return p.values[c].value_or("(none)");
        }
    }
    return "(no column)";
}

} // namespace

// The record as the spool: complete rows only, in the files' order, each by
// its column's title; the cursor kept across readers; a row without a pass id
// given one of its own bytes, the same every time.
TEST(LabDatabase, TheRecordIsReadAsASpoolWithACursorThatOutlivesTheReader) {
    QTemporaryDir dir;
    const QString results = QDir(dir.path()).filePath("results.csv");
    const QString second = QDir(dir.path()).filePath("results-2.csv");
    write(results, "comment,date and time (ISO 8601),phase angle efficiency (%)\r\n"
                   "\"a, \"\"quoted\"\"\r\nline\",2026-12-08T14:30:05+01:00,88.5\r\n"
                   "b,2026-12-08T14:31:05+01:00,\r\n"
                   "c,2026-12-08T14:32:05+01:00,87"); // still being written
    write(second, "pass id,phase angle efficiency (%),comment\r\n"
                  "0f8b6c1e-3a52-4c1d-9a7e-2b9f4e6d8a10,90,d\r\n");
    SpoolReader spool(dir.path());
    EXPECT_EQ(spool.waiting(), 3u);
    const auto rows = spool.next(10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(field(rows[0], "comment"), "a, \"quoted\"\r\nline");
    EXPECT_EQ(field(rows[0], "phase angle efficiency (%)"), "88.5");
    EXPECT_EQ(field(rows[1], "phase angle efficiency (%)"), "(none)");
    EXPECT_EQ(field(rows[2], "pass id"), "0f8b6c1e-3a52-4c1d-9a7e-2b9f4e6d8a10");
    EXPECT_EQ(field(rows[2], "comment"), "d");
    const std::string madeId = field(rows[0], "pass id");
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(madeId)).isNull());
    EXPECT_EQ(field(SpoolReader(dir.path()).next(1).at(0), "pass id"), madeId) << "the same row, the same id";

    ASSERT_TRUE(spool.uploaded(rows[1]));
    write(results, "\r\n", QIODevice::Append); // row c ends
    SpoolReader again(dir.path());
    const auto rest = again.next(10);
    ASSERT_EQ(rest.size(), 2u) << "what went up stays up";
    EXPECT_EQ(field(rest[0], "comment"), "c");
    ASSERT_TRUE(again.uploaded(rest[1]));
    EXPECT_EQ(SpoolReader(dir.path()).waiting(), 0u);

    write(results, "comment,date and time (ISO 8601)\r\ne,2026-12-09T08:00:00+01:00\r\n"); // replaced, shorter
    const auto anew = SpoolReader(dir.path()).next(10);
    ASSERT_EQ(anew.size(), 1u) << "a file cut shorter is read again from its start";
    EXPECT_EQ(field(anew[0], "comment"), "e");
}
