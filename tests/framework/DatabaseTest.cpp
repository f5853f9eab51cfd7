// Database access: statements with bound values, rows as texts, errors as statuses.
#include "DBC/DatabasePlugIn.h"
#include "RW/RWDBDatabase.h"
#include "RW/RWDBReader.h"
#include "support/SqliteFile.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Database : public testing::Test {
protected:
    RWDBConnection open(std::string const& sql) {
        auto const file = (directory.path() / "test.db").string();
        support::runSql(file, sql);
        return RWDBConnection("sqlite3://db=" + file);
    }
    support::TemporaryDirectory directory;
};

} // namespace

TEST_F(Database, StatementShowsTheGroupingAndBindsTheValues) {
    auto const database = open("CREATE TABLE T(A TEXT);").database();
    auto const t = database.table("T");
    auto const u = database.table("U");
    auto selector = database.selector();
    selector << u["B"] << t["A"];
    EXPECT_EQ(selector.statementText(), "SELECT U.B, T.A FROM U, T");
    selector.where(((t["A"] == RWCString("x' OR '1'='1")) && (t["A"] == u["B"])) ||
                   (u["B"] == RWCString("?")));
    EXPECT_EQ(selector.statementText(), "SELECT U.B, T.A FROM T, U WHERE "
                                        "(((T.A = :v1) AND (T.A = U.B)) OR (U.B = :v2))");
    EXPECT_THAT(selector.values(), testing::ElementsAre("x' OR '1'='1", "?"));
}

TEST_F(Database, NamesAreIdentifiers) {
    auto const database = open("CREATE TABLE T(A TEXT);").database();
    for (auto const* name : {"", "1T", "T;", "T T", "T\"", "T.A", "T-A", "\xc3\xa4"}) {
        EXPECT_THROW(database.table(name), std::invalid_argument) << name;
        EXPECT_THROW(database.table("T")[name], std::invalid_argument) << name;
    }
}

TEST_F(Database, RowsComeAsTextsWithoutLoss) {
    auto const database = open("CREATE TABLE T(A TEXT, N BIGINT, D TEXT);"
                               "INSERT INTO T VALUES('x', 9223372036854775807, '0.10'),"
                               "                    ('x', -1, NULL), ('y''; --', 0, '');")
                              .database();
    auto const t = database.table("T");
    auto selector = database.selector();
    selector << t["N"] << t["D"];
    auto const rows = [&](RWCString const& value) {
        selector.where(t["A"] == value);
        auto reader = selector.reader();
        std::vector<std::string> texts;
        RWCString number;
        RWCString decimal;
        while (reader()) {
            reader >> number >> decimal;
            texts.push_back(number.str() + "|" + (reader.wasNull() ? "NULL" : decimal.str()));
        }
        EXPECT_TRUE(reader.isValid());
        return texts;
    };
    EXPECT_THAT(rows("x"), testing::UnorderedElementsAre("9223372036854775807|0.10", "-1|NULL"));
    EXPECT_THAT(rows("y'; --"), testing::ElementsAre("0|"));
    EXPECT_THAT(rows("' OR ''='"), testing::ElementsAre());
}

TEST_F(Database, ErrorsMakeTheReaderInvalid) {
    auto const connection = open("CREATE TABLE T(A TEXT);"
                                 "INSERT INTO T VALUES('1'), ('2'), ('3');"
                                 "CREATE VIEW V AS SELECT CASE A WHEN '2' THEN abs("
                                 "-9223372036854775807 - 1) ELSE A END AS A FROM T;");
    auto const database = connection.database();
    RWCString text("before");
    {
        auto const v = database.table("V");
        auto selector = database.selector();
        selector << v["A"];
        auto reader = selector.reader();
        EXPECT_TRUE(reader.isValid() && reader());
        reader >> text;
        EXPECT_TRUE(reader.isValid());
        while (reader()) {
            reader >> text;
        }
        EXPECT_FALSE(reader.isValid());
        EXPECT_THAT(reader.status().message().str(), testing::HasSubstr("overflow"));
    }
    {
        auto const t = database.table("T");
        auto selector = database.selector();
        selector << t["A"];
        auto reader = selector.reader();
        ASSERT_TRUE(reader());
        text = RWCString("before");
        RWCString first;
        reader >> first >> text;
        EXPECT_FALSE(reader.isValid());
        EXPECT_EQ(text, "before");
        EXPECT_FALSE(reader());
    }
    auto selector = database.selector();
    selector << database.table("NOWHERE")["A"];
    auto const reader = selector.reader();
    EXPECT_FALSE(reader.isValid());
    EXPECT_THAT(DBC::DatabasePlugIn::errorMessage(reader.status()).str(),
                testing::HasSubstr("no such table: NOWHERE"));
}

TEST(Connection, ThatCannotBeOpenedSaysWhyWithoutItsSecrets) {
    struct Case {
        char const* connection;
        char const* shown;
    };
    for (auto const& c :
         {Case{"sqlite3://db=/no/such/directory/x.db", "/no/such/directory/x.db"},
          Case{"nosuchdatabase://db=x", "nosuchdatabase"}, Case{"", "''"},
          Case{"sqlite3://db=/no/such/x.db password=tiger timeout=1", "password=*** timeout=1"},
          Case{"sqlite3://db=/no/such/x.db PassWord = 'tiger \\' lion' passfile=/tiger timeout=1",
               "PassWord = *** timeout=1"},
          Case{"sqlite3://db=/no/such/x.db password='tiger", "password=***'"},
          Case{"sqlite3://db=/no/such/x.db password=\"tiger lion\" timeout=1",
               "password=*** timeout=1"},
          Case{"sqlite3://db=/no/such/x.db password=tiger\\ lion  timeout = 1",
               "password=*** timeout = 1"},
          Case{"sqlite3://db=/no/such/x.db password='tiger host=lion' user=me",
               "password=*** user=me"},
          Case{"sqlite3://db=/no/such/x.db password=tiger\\ host=lion user=me",
               "password=*** user=me"},
          Case{"sqlite3://db=/no/such/x.db password=host of tiger host lion",
               "such/x.db password=***"},
          Case{"sqlite3://db=/no/such/x.db;PWD=tiger;host=x;client_secret=lion", "host=x;client_"},
          Case{"postgresql://user=me password=tiger lion host=/x", "option \"***\""},
          Case{"postgresql://user=me password=a tiger=lion host=/x", "password=*** host=/x"},
          Case{"postgresql://host=/x password=tiger password=a lion=b", "option \"***\""},
          Case{"nosuchdatabase://user:tiger:l@lion@server/x", "://user:***@server/x"},
          Case{"nosuchdatabase://user:tiger lion@server/x", "://user:***@server/x"},
          Case{"postgresql://postgresql://me:lion%tiger@/x", "token: \"***\""},
          Case{"postgresql://user:tiger@lion@/no/such", "option \"***\""},
          Case{"postgresql://postgresql://user:tiger@%2Fno%2Fsuch/x", "user:***@%2Fno%2Fsuch/x"},
          Case{"postgresql://postgresql://%2Fno%2Fsuch/x?password=tiger&user=me",
               "password=***&user=me"},
          // What isn't known to be harmless may be a mistyped secret: it is named only.
          Case{"postgresql://dbanme=lion user=me host=/x", "//dbanme=*** user=me host=/x'"},
          Case{"postgresql://dbanme=lion user=me host=/x", "\"dbanme\""},
          Case{"postgresql://host=/x dbanme=lion cub pasword=tiger colour=lion",
               "//host=/x dbanme=*** pasword=***'"},
          Case{"postgresql://postgresql://%2Fx?colour=lion&apssword=tiger&user=me",
               "?colour=***&apssword=***&user=me'"},
          Case{"sqlite3://db=/no/such=/x.db Timeout=1 vsf=lion sslkey=/k",
               "Timeout=1 vsf=*** sslkey=/k"},
          Case{"postgresql://user@[::1]:x", "://user@[::1]:x"}}) {
        RWDBConnection const connection{RWCString(c.connection)};
        EXPECT_FALSE(connection.isValid());
        auto const message = connection.status().message().str();
        EXPECT_THAT(message, testing::HasSubstr(c.shown));
        EXPECT_THAT(message, testing::Not(testing::HasSubstr("tiger")));
        EXPECT_THAT(message, testing::Not(testing::HasSubstr("lion")));
        auto const database = connection.database();
        auto selector = database.selector();
        selector << database.table("T")["A"];
        EXPECT_EQ(selector.reader().status().message(), connection.status().message());
    }
}
