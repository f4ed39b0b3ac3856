// The ERP order library as its outside callers use it: loaded with dlopen
// from a folder of its own with its profile, its two exports called with
// GBK texts, against a ledgrox database on the throwaway server.

#include "database.h"
#include "gbk.h"
#include "ledgrox.h"
#include "sql_quote.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#ifndef KASVEL_ERP_LIBRARY
#error "KASVEL_ERP_LIBRARY must name the built library"
#endif

namespace kasvel {
namespace {

namespace fs = std::filesystem;

using Booking = int (*)(const char*, const char*, const char*, const char*, const char*,
                        const char*, const char*, const char*, const char*, const char*,
                        const char*, const char*, const char*, const char*, const char*,
                        const char*);

// Sixteen arguments as UTF-8 texts; nothing stands for a null pointer.
using Arguments = std::array<std::optional<std::string>, 16>;

// Converts a UTF-8 test text to GBK bytes. A text with no GBK form fails the current test through
// EXPECT_TRUE but still yields "", so the caller always gets a string to pass on.
std::string gbk(const std::string& utf8) {
  auto bytes = utf8_to_gbk(utf8);
  EXPECT_TRUE(bytes.has_value()) << utf8;
  return bytes.value_or("");
}

// Writes each byte as two uppercase hex digits, high half first, so byte 0xAB becomes "AB". This
// matches the form of the server's hex() that the stored-bytes checks compare against.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Returns everything the shell command wrote to standard output. If popen fails it returns "",
// which the caller's expectations then reject.
std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// Builds the sixteen export arguments in the library's order: goods at index 11, quantity at 13,
// partner at 14 and key at 15. The defaults name the partner and goods the fixture seeds, so
// order() with no arguments books.
Arguments order(std::string quantity = "2", std::string partner = "P001",
                std::string key = "key-1", std::string goods = "G01") {
  return {"DD20160811001", "张三", "6222020200112233", "518000", "0755-88886666",
          "13800138000",   "广东省", "深圳市", "南山区", "科技园一路1号",
          "备用",          goods,   "随便写的名字", quantity, partner, key};
}

// A TCP proxy on 127.0.0.1 to a server that stops passing anything on, in
// either direction, once the client sends a statement that contains
// `trigger`: the client then waits as on a server that froze.
class FreezingProxy {
 public:
  // Binding to port 0 lets the kernel choose a free port, and getsockname reads it back. The relay
  // thread starts only after m_port and m_server are set, because serve reads m_server.
  FreezingProxy(const std::string& host, int port, std::string trigger)
      : m_trigger(std::move(trigger)) {
    m_server.sin_family = AF_INET;
    m_server.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &m_server.sin_addr);
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof here;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&here), size);
    ::listen(m_listener, 4);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&here), &size);
    m_port = ntohs(here.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  // Shutting down the listener makes a blocked accept return. The serve loop polls with a 100 ms
  // time-out, so it sees m_stop within that time and join returns.
  ~FreezingProxy() {
    m_stop = true;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_thread.join();
  }
  int port() const { return m_port; }
  bool froze() const { return m_froze; }

 private:
  void serve() {
    // Only one client connection is accepted and relayed. If the real server cannot be reached,
    // the client is closed at once.
    const int client = ::accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(server, reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server) != 0) {
      ::close(client);
      ::close(server);
      return;
    }
    std::string from_client;
    char buffer[65536];
    while (!m_stop) {
      pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (::poll(fds, 2, 100) <= 0) continue;
      // Once frozen, neither side's bytes are read or passed on. The client then gets no answer
      // and no close until the destructor stops the loop.
      if (m_froze) continue;  // holds everything: nothing read, nothing sent
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        // A read of 0 means that side closed, and an error ends the relay too. Both sockets are
        // closed after the loop.
        if (n <= 0) break;
        from_client.append(buffer, static_cast<std::size_t>(n));
        // The trigger is searched in everything the client has sent so far, so a statement split
        // across reads still matches. The chunk that completes it is never forwarded, so the
        // server never receives that statement.
        if (from_client.find(m_trigger) != std::string::npos) {
          m_froze = true;
          continue;
        }
        ::send(server, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
      }
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(server, buffer, sizeof buffer);
        if (n <= 0) break;
        ::send(client, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
      }
    }
    ::close(client);
    ::close(server);
  }

  std::string m_trigger;
  sockaddr_in m_server{};
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_froze{false};
  std::thread m_thread;
};

// Each test gets a GBK database and a login user made for it, a copy of the library in its own
// folder, and both exports resolved. The user name comes from the process id and a counter, so
// forked or repeated runs do not clash.
class ErpLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    const std::string base = "erp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    database = tdb.store_name() + "_erp";
    user = base;
    // Creating the database with the gbk character set lets the GBK bytes the library sends be
    // stored and compared byte for byte.
    tdb.exec("CREATE DATABASE " + database + " CHARACTER SET gbk");
    tdb.exec("CREATE USER '" + user + "'@'%' IDENTIFIED BY '" + password + "'");
    tdb.exec("GRANT ALL ON " + database + ".* TO '" + user + "'@'%'");
    // The test checks and seeds through a root connection. The library logs in only as the user
    // named in its profile.
    erp = db_connect(test::test_db_address(), "root", "", database, 3306);
    ASSERT_TRUE(erp);
    std::ifstream in(fs::path(KASVEL_SOURCE_DIR) / "db/ledgrox.sql", std::ios::binary);
    const std::string schema{std::istreambuf_iterator<char>(in), {}};
    for (const std::string& statement : test::sql_statements(schema))
      ASSERT_TRUE(db_execute(erp, statement)) << statement;
    // These seed rows drive the expected numbers. Two of G01 at price 10 charge 20, so P001 goes
    // from 100 to 80 with a profit of 2 × (10 − 7) = 6, while P002 stays at 50 throughout.
    exec("insert into userinfo (user_name,partner_id,user_key,user_money) values "
         "('甲商户','P001','key-1','100'),('乙商户','P002','key-2','50')");
    exec("insert into goodsinfo (goods_no,goods_name,goods_price,goods_cost,goods_stock,isonsale)"
         " values ('G01','矿泉水','10','7','500','1')");

    // The library in a folder of its own, with its profile beside it.
    dir = fs::temp_directory_path() / ("kasvel_" + base);
    // Clearing the folder first removes anything left from an earlier run that used the same
    // process id and counter.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(KASVEL_ERP_LIBRARY, dir / "libLedgroxdll.so");
    write_profile("[ledgrox]\nServer=" + test::test_db_address() + "\nPort=3306\nUser=" + user +
                  "\nPassword=" + password + "\nDatabase=" + database + "\n");
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here and not
    // inside a booking call.
    handle = ::dlopen((dir / "libLedgroxdll.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    newadd = reinterpret_cast<Booking>(::dlsym(handle, "newadd"));
    newadb = reinterpret_cast<Booking>(::dlsym(handle, "newadb"));
    ASSERT_NE(newadd, nullptr);
    ASSERT_NE(newadb, nullptr);
  }

  // Teardown uses db_execute rather than exec, so a failed drop does not stop the rest of the
  // cleanup.
  void TearDown() override {
    if (handle) ::dlclose(handle);
    db_execute(erp, "DROP DATABASE IF EXISTS " + database);
    db_execute(erp, "DROP USER IF EXISTS '" + user + "'@'%'");
    fs::remove_all(dir);
  }

  // The old file is removed before writing, and chmod then sets the mode. Tests call this again to
  // swap the profile between calls.
  void write_profile(const std::string& text, unsigned mode = 0600) {
    const fs::path file = dir / "Ledgroxdll.ini";
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << text;
    ::chmod(file.c_str(), mode);
  }

  void exec(const std::string& sql) { ASSERT_TRUE(db_execute(erp, sql)) << sql; }

  // Returns the first field of the query's result as text.
  std::string scalar(const std::string& sql) {
    DbRows rows = db_query(erp, sql);
    std::string value;
    db_read_field(rows, 0, value);
    return value;
  }
  std::string balance(const char* partner = "P001") {
    return scalar(std::string("select user_money from userinfo where partner_id='") + partner + "'");
  }
  // Counts the rows of a table through count(*).
  int rows_of(const char* table) {
    return std::stoi(scalar(std::string("select count(*) from ") + table));
  }

  // Calls an export with the arguments in GBK, as an outside caller would.
  int call(Booking f, const Arguments& arguments) {
    // An argument left empty keeps its null pointer from the value-initialised raw. The bytes
    // array keeps each converted text alive until the export returns.
    std::array<std::string, 16> bytes;
    std::array<const char*, 16> raw{};
    for (size_t i = 0; i < 16; ++i) {
      if (!arguments[i]) continue;
      bytes[i] = gbk(*arguments[i]);
      raw[i] = bytes[i].c_str();
    }
    return f(raw[0], raw[1], raw[2], raw[3], raw[4], raw[5], raw[6], raw[7], raw[8], raw[9],
             raw[10], raw[11], raw[12], raw[13], raw[14], raw[15]);
  }

  test::TestDatabase tdb;
  std::string database, user;
  const std::string password = "Erp-secret-9";
  DbHandle erp;
  fs::path dir;
  void* handle = nullptr;
  Booking newadd = nullptr;
  Booking newadb = nullptr;
};

// In nm's output, type T marks a defined function in the text section. _init and _fini are left
// out, so the library must export exactly the two bookings. readelf -d lists the NEEDED entries,
// and none of them may name a Qt library.
TEST(ErpLibraryFile, ExportsTheTwoBookingsAndNeedsNoQt) {
  const std::string library = KASVEL_ERP_LIBRARY;
  std::set<std::string> functions;
  std::istringstream symbols(command_output("nm -D --defined-only " + library));
  for (std::string line; std::getline(symbols, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    if (type == "T" && name != "_init" && name != "_fini") functions.insert(name);
  }
  EXPECT_EQ(functions, (std::set<std::string>{"newadb", "newadd"}));
  const std::string needed = command_output("readelf -d " + library);
  EXPECT_NE(needed.find("NEEDED"), std::string::npos);
  EXPECT_EQ(needed.find("libQt"), std::string::npos);
}

// The cases share one fixture and run in order without a reset. The free order therefore still
// sees the balance of 80 left by the charged one, books a movement of "-0" and leaves that balance
// unchanged.
TEST_F(ErpLibraryTest, ChargedAndFreeOrdersAreBookedAsTheirKindSays) {
  struct Case {
    const char* name;
    bool charged;
    const char* movement;
    const char* balance;
    const char* goods_amount;
    const char* profit;
    const char* status;
  };
  const Case kCases[] = {
      {"newadd", true, "-20", "80", "20", "6", "未发货"},
      {"newadb", false, "-0", "80", "0", "0", "自行发货"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(call(c.charged ? newadd : newadb, order()), LEDGROX_BOOKED);
    // Sorting by the id column in descending order picks the row the call just added.
    const std::string last = " order by account_id desc limit 1";
    const std::string last_order = " order by order_id desc limit 1";
    EXPECT_EQ(scalar("select amount from useraccount" + last), c.movement);
    EXPECT_EQ(scalar("select user_id from useraccount" + last),
              scalar("select user_id from userinfo where partner_id='P001'"));
    EXPECT_EQ(scalar("select process_type from useraccount" + last), "订单交易");
    EXPECT_EQ(scalar("select payment from useraccount" + last), "余额");
    EXPECT_EQ(balance(), c.balance);
    EXPECT_EQ(balance("P002"), "50");
    EXPECT_EQ(scalar("select goods_amount from orderinfo" + last_order), c.goods_amount);
    EXPECT_EQ(scalar("select profit from orderinfo" + last_order), c.profit);
    EXPECT_EQ(scalar("select orderstatus from orderinfo" + last_order), c.status);
    // The goods row's number and name stand in the order, not the caller's.
    EXPECT_EQ(scalar("select goods_name from orderinfo" + last_order), "矿泉水");
    EXPECT_EQ(scalar("select accept_name from orderinfo" + last_order), "张三");
    EXPECT_EQ(scalar("select address from orderinfo" + last_order), "科技园一路1号");
    EXPECT_EQ(scalar("select quantity from orderinfo" + last_order), "2");
    EXPECT_EQ(scalar("select partner_id from orderinfo" + last_order), "P001");
    EXPECT_EQ(scalar("select upstatus from orderinfo" + last_order), "已同步");
    EXPECT_EQ(scalar("select look from orderinfo" + last_order), "是");
    // The order's time and the account row's time must be the same text, and it has to contain 年.
    EXPECT_EQ(scalar("select intotime from orderinfo" + last_order),
              scalar("select add_time from useraccount" + last));
    EXPECT_NE(scalar("select intotime from orderinfo" + last_order).find("年"), std::string::npos);
    // A document number: 14 characters at 2016-1-1 9:05:07, 19 at the most.
    const std::string number = scalar("select timeup_id from orderinfo" + last_order);
    // The number must be 14 to 19 characters long and contain only digits.
    EXPECT_GE(number.size(), 14u);
    EXPECT_LE(number.size(), 19u);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos);
  }
}

TEST_F(ErpLibraryTest, RefusedCallsWriteNothing) {
  Arguments bad_text = order();
  // Argument 2 stays empty here because the raw path below puts its bytes in place without
  // converting them.
  bad_text[1] = std::nullopt;
  struct Case {
    const char* name;
    Arguments arguments;
    std::string raw_name;  // GBK bytes put in place of argument 2 when set
    int code;
  };
  const std::vector<Case> kCases = {
      {"wrong key", order("2", "P001", "key-2"), {}, LEDGROX_REFUSED},
      {"key differs in case", order("2", "P001", "KEY-1"), {}, LEDGROX_REFUSED},
      {"unknown partner", order("2", "P999"), {}, LEDGROX_NO_PARTNER},
      {"partner id differs in case", order("2", "p001"), {}, LEDGROX_NO_PARTNER},
      {"partner id as a pattern", order("2", "P%"), {}, LEDGROX_NO_PARTNER},
      {"no partner id", order("2", ""), {}, LEDGROX_NO_PARTNER},
      {"quantity 0", order("0"), {}, LEDGROX_BAD_QUANTITY},
      {"quantity negative", order("-1"), {}, LEDGROX_BAD_QUANTITY},
      {"quantity not a number", order("abc"), {}, LEDGROX_BAD_QUANTITY},
      {"quantity with a tail", order("2abc"), {}, LEDGROX_BAD_QUANTITY},
      {"quantity empty", order(""), {}, LEDGROX_BAD_QUANTITY},
      {"not GBK", bad_text, "\x81\x20", LEDGROX_BAD_TEXT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int code = 0;
    // Calls without raw bytes go through call(). The other path builds the arguments by hand, so
    // bytes that are not GBK reach the library unchanged instead of failing in gbk().
    if (c.raw_name.empty()) {
      code = call(newadd, c.arguments);
    } else {
      std::array<std::string, 16> bytes;
      // On this path an empty argument is passed as "", not as a null pointer.
      for (size_t i = 0; i < 16; ++i) bytes[i] = c.arguments[i] ? gbk(*c.arguments[i]) : "";
      bytes[1] = c.raw_name;
      code = newadd(bytes[0].c_str(), bytes[1].c_str(), bytes[2].c_str(), bytes[3].c_str(),
                    bytes[4].c_str(), bytes[5].c_str(), bytes[6].c_str(), bytes[7].c_str(),
                    bytes[8].c_str(), bytes[9].c_str(), bytes[10].c_str(), bytes[11].c_str(),
                    bytes[12].c_str(), bytes[13].c_str(), bytes[14].c_str(), bytes[15].c_str());
    }
    // Every case is refused, so no account or order row may exist and the balance must stay at its
    // seeded 100.
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(rows_of("useraccount"), 0);
    EXPECT_EQ(rows_of("orderinfo"), 0);
    EXPECT_EQ(balance(), "100");
  }
}

TEST_F(ErpLibraryTest, AmountsAndBalancesAreBookedExactlyOrNotAtAll) {
  struct Case {
    const char* name;
    const char* quantity;
    const char* price;
    const char* stored_balance;
    int code;
    const char* balance_after;  // the stored text after the call
  };
  const Case kCases[] = {
      {"twenty digits of quantity", "12345678901234567890", "10", "100", LEDGROX_BAD_QUANTITY,
       "100"},
      {"a balance of sixteen digits", "1", "10", "12345678901234.56", LEDGROX_INEXACT,
       "12345678901234.56"},
      {"a product past thirteen digits", "12345", "0.123456789012", "100", LEDGROX_INEXACT, "100"},
      {"a balance that is no number", "1", "10", "abc", LEDGROX_BAD_BALANCE, "abc"},
      {"a balance with a thousands comma", "1", "10", "1,000", LEDGROX_BAD_BALANCE, "1,000"},
      {"decimals added in decimal", "3", "0.1", "1000.3", LEDGROX_BOOKED, "1000"},
      {"thirteen digits", "1", "0.01", "12345678901.23", LEDGROX_BOOKED, "12345678901.22"},
  };
  // Each case clears both tables and stores the balance and the price as text through sql_text,
  // with a cost of 0. The case "decimals added in decimal" works out as 3 × 0.1 = 0.3 and 1000.3 −
  // 0.3 = 1000, stored as exactly "1000".
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    exec("delete from useraccount");
    exec("delete from orderinfo");
    exec("update userinfo set user_money=" + sql_text(c.stored_balance) + " where partner_id='P001'");
    exec("update goodsinfo set goods_price=" + sql_text(c.price) + ", goods_cost='0'");
    EXPECT_EQ(call(newadd, order(c.quantity)), c.code);
    EXPECT_EQ(balance(), c.balance_after);
    // One order row and one account row exist only when the call booked.
    EXPECT_EQ(rows_of("orderinfo"), c.code == LEDGROX_BOOKED ? 1 : 0);
    EXPECT_EQ(rows_of("useraccount"), c.code == LEDGROX_BOOKED ? 1 : 0);
  }
  // Each case empties useraccount first, so only the row of the last case is left. That is
  // "thirteen digits": 12345678901.23 − 0.01 = 12345678901.22, with a movement of -0.01.
  EXPECT_EQ(scalar("select amount from useraccount"), "-0.01");
}

TEST_F(ErpLibraryTest, AGoodsPriceOrCostThatIsNoNumberChargesNothing) {
  struct Case {
    const char* name;
    bool charged;
    const char* price;
    const char* cost;
    int code;
    const char* balance_after;
  };
  const Case kCases[] = {
      {"a price with a thousands comma", true, "1,000", "7", LEDGROX_BAD_PRICE, "100"},
      {"a price that is no number", true, "abc", "7", LEDGROX_BAD_PRICE, "100"},
      {"a price with a tail", true, "10元", "7", LEDGROX_BAD_PRICE, "100"},
      {"no price", true, "", "7", LEDGROX_BAD_PRICE, "100"},
      {"a cost with a thousands comma", true, "10", "1,000", LEDGROX_BAD_PRICE, "100"},
      {"a cost that is no number", true, "10", "abc", LEDGROX_BAD_PRICE, "100"},
      {"numbers with blanks around", true, " 10 ", " 7", LEDGROX_BOOKED, "90"},
      // A free order books no amount: the price does not matter to it.
      {"a free order of goods without a price", false, "abc", "abc", LEDGROX_BOOKED, "100"},
  };
  // A refused price or cost leaves the balance at 100 and writes no rows. The case with blanks
  // around its numbers charges 1 × 10, leaving 90.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    exec("delete from useraccount");
    exec("delete from orderinfo");
    exec("update userinfo set user_money='100' where partner_id='P001'");
    exec("update goodsinfo set goods_price=" + sql_text(c.price) + ", goods_cost=" +
         sql_text(c.cost));
    EXPECT_EQ(call(c.charged ? newadd : newadb, order("1")), c.code);
    EXPECT_EQ(balance(), c.balance_after);
    EXPECT_EQ(rows_of("orderinfo"), c.code == LEDGROX_BOOKED ? 1 : 0);
    EXPECT_EQ(rows_of("useraccount"), c.code == LEDGROX_BOOKED ? 1 : 0);
  }
}

TEST_F(ErpLibraryTest, BytesTheServerRefusesAreNoGbkText) {
  // Code page 936 has the euro sign as 0x80 and a private character as 0xFF;
  // the server's GBK has neither.
  for (const char* bytes : {"\x80", "\xff", "a\x80" "b", "\x81\x7f"}) {
    // The trace shows hex because the bytes do not print. "a\x80" "b" is written as two literals
    // because "\x80b" would read as a single hex escape.
    SCOPED_TRACE(hex(bytes));
    std::array<std::string, 16> raw;
    // All sixteen arguments are converted, and then only argument 2 is replaced by the bytes under
    // test.
    for (size_t i = 0; i < 16; ++i) raw[i] = gbk(*order()[i]);
    raw[1] = bytes;
    EXPECT_EQ(newadd(raw[0].c_str(), raw[1].c_str(), raw[2].c_str(), raw[3].c_str(),
                     raw[4].c_str(), raw[5].c_str(), raw[6].c_str(), raw[7].c_str(),
                     raw[8].c_str(), raw[9].c_str(), raw[10].c_str(), raw[11].c_str(),
                     raw[12].c_str(), raw[13].c_str(), raw[14].c_str(), raw[15].c_str()),
              LEDGROX_BAD_TEXT);
  }
  EXPECT_EQ(rows_of("orderinfo"), 0);
  EXPECT_EQ(balance(), "100");
}

// The profile points the library at the proxy with Timeout=2. The 20-second bound only shows the
// call did not hang. froze() proves the call failed at the transaction and not earlier. The frozen
// statement never reached the server, so nothing is stored.
TEST_F(ErpLibraryTest, AServerThatStopsAnsweringEndsTheCallInItsTimeOut) {
  // Passes the connection on to the test server until the booking's
  // transaction begins, then holds what the library sends, as a frozen
  // server does.
  FreezingProxy proxy(test::test_db_address(), 3306, "start transaction");
  write_profile("[ledgrox]\nServer=127.0.0.1\nPort=" + std::to_string(proxy.port()) +
                "\nUser=" + user + "\nPassword=" + password + "\nDatabase=" + database +
                "\nTimeout=2\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(call(newadd, order("1")), LEDGROX_NO_CONNECTION);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(proxy.froze());
  EXPECT_EQ(rows_of("orderinfo"), 0);
  EXPECT_EQ(balance(), "100");
}

TEST_F(ErpLibraryTest, UnknownGoodsAreBookedAtNoAmountUnderTheCallersNames) {
  // G404 is not in goodsinfo, so the order carries the caller's goods number and name with no
  // amount.
  ASSERT_EQ(call(newadd, order("3", "P001", "key-1", "G404")), LEDGROX_BOOKED);
  EXPECT_EQ(scalar("select amount from useraccount"), "-0");
  EXPECT_EQ(balance(), "100");
  EXPECT_EQ(scalar("select goods_no from orderinfo"), "G404");
  EXPECT_EQ(scalar("select goods_name from orderinfo"), "随便写的名字");
  EXPECT_EQ(scalar("select goods_amount from orderinfo"), "0");
  EXPECT_EQ(scalar("select profit from orderinfo"), "0");
}

// Only quantity, partner and key are given. Every other argument is a null pointer and must read
// back as empty.
TEST_F(ErpLibraryTest, NullPointersCountAsEmptyTexts) {
  Arguments arguments;
  arguments[13] = "1";
  arguments[14] = "P001";
  arguments[15] = "key-1";
  ASSERT_EQ(call(newadd, arguments), LEDGROX_BOOKED);
  EXPECT_EQ(scalar("select concat(order_no,accept_name,address,goods_no,goods_name) from orderinfo"),
            "");
  EXPECT_EQ(balance(), "100");
}

TEST_F(ErpLibraryTest, HostileBytesInEveryArgumentAreStoredAsGiven) {
  // 縗 ends in the byte of a backslash in GBK; quotes, patterns, comments.
  const std::string hostile = "縗'\\\"%_;-- drop table userinfo;/*";
  // A third partner is added whose id and key hold the hostile text, with a balance of 30. The
  // booking below must find this partner by those exact bytes.
  exec("insert into userinfo (user_name,partner_id,user_key,user_money) values ('丙'," +
       sql_text(hostile + "P") + "," + sql_text(hostile + "K") + ",'30')");
  Arguments arguments;
  // Each argument ends in its own position number, so a value stored in the wrong column shows up.
  // Goods gets "12", which matches no goods row.
  for (size_t i = 0; i < 16; ++i) arguments[i] = hostile + std::to_string(i + 1);
  arguments[13] = "1";
  arguments[14] = hostile + "P";
  arguments[15] = hostile + "K";
  ASSERT_EQ(call(newadd, arguments), LEDGROX_BOOKED);
  const char* columns[] = {"order_no", "accept_name", "card_id", "post_code", "telphone",
                           "mobile",   "province",    "city",    "area",      "address"};
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(columns[i]);
    // Comparing the hex of the stored bytes avoids any character conversion on the way back.
    // Columns 1 to 10 take arguments 1 to 10.
    EXPECT_EQ(scalar(std::string("select hex(") + columns[i] + ") from orderinfo"),
              hex(gbk(hostile + std::to_string(i + 1))));
  }
  EXPECT_EQ(scalar("select hex(goods_no) from orderinfo"), hex(gbk(hostile + "12")));
  EXPECT_EQ(scalar("select hex(partner_id) from orderinfo"), hex(gbk(hostile + "P")));
  // Three partner rows remain, so nothing in the hostile text deleted or added rows, and P001's
  // balance is untouched.
  EXPECT_EQ(rows_of("userinfo"), 3);
  EXPECT_EQ(balance("P001"), "100");
}

TEST_F(ErpLibraryTest, TheProfileNamesTheServerAndMustBeTheOwnersAlone) {
  struct Case {
    const char* name;
    std::optional<std::string> profile;  // nothing: no file at all
    unsigned mode;
    int code;
  };
  const std::string good = "[ledgrox]\nServer=" + test::test_db_address() +
                           "\nPort=3306\nUser=" + user + "\nPassword=" + password +
                           "\nDatabase=" + database + "\n";
  // In order, these cover a profile readable by the group (0640), a bad time-out, one writable by
  // others (0602), a bad port, a wrong password and no file at all. Only the last profile,
  // owner-only, may book.
  const std::vector<Case> kCases = {
      {"readable by the group", good, 0640, LEDGROX_BAD_PROFILE},
      {"time-out not a number", good + "Timeout=2s\n", 0600, LEDGROX_BAD_PROFILE},
      {"writable by others", good, 0602, LEDGROX_BAD_PROFILE},
      {"port not a number", "[ledgrox]\nPort=33x6\n", 0600, LEDGROX_BAD_PROFILE},
      {"wrong password",
       "[ledgrox]\nServer=" + test::test_db_address() + "\nPort=3306\nUser=" + user +
           "\nPassword=wrong\nDatabase=" + database + "\n",
       0600, LEDGROX_NO_CONNECTION},
      // The built-in server, port 3336 on this machine: nothing listens.
      {"no profile", std::nullopt, 0600, LEDGROX_NO_CONNECTION},
      {"owner only", good, 0600, LEDGROX_BOOKED},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // With no profile given, any file left from the case before is removed.
    if (c.profile)
      write_profile(*c.profile, c.mode);
    else
      fs::remove(dir / "Ledgroxdll.ini");
    EXPECT_EQ(call(newadd, order("1")), c.code);
    // Only the booked case charges 1 × 10, and every earlier case was refused, so the balance is
    // 90 only after that last call.
    EXPECT_EQ(balance(), c.code == LEDGROX_BOOKED ? "90" : "100");
  }
}

TEST_F(ErpLibraryTest, AProfileOfAnotherUserIsRefusedThoughOnlyTheyMayReadIt) {
  // Giving a file to another user needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string good = "[ledgrox]\nServer=" + test::test_db_address() +
                           "\nPort=3306\nUser=" + user + "\nPassword=" + password +
                           "\nDatabase=" + database + "\n";
  write_profile(good, 0600);
  // The file keeps mode 0600, so only its new owner, uid 65534, could read it. The library must
  // still refuse the profile because it does not belong to the user running the library.
  ASSERT_EQ(::chown((dir / "Ledgroxdll.ini").c_str(), 65534, 65534), 0);
  EXPECT_EQ(call(newadd, order("1")), LEDGROX_BAD_PROFILE);
  EXPECT_EQ(balance(), "100");
}

// Two forked children each book 100 times one unit at 1.5. That is 200 × 1.5 = 300 in all, so the
// balance must end at exactly 1000 − 300 = 700 with 200 rows in each table.
TEST_F(ErpLibraryTest, TwoProcessesBookingAtOnceLeaveTheExactBalance) {
  exec("update userinfo set user_money='1000' where partner_id='P001'");
  exec("update goodsinfo set goods_price='1.5'");
  constexpr int kCalls = 100;
  pid_t children[2] = {};
  for (pid_t& child : children) {
    child = ::fork();
    ASSERT_GE(child, 0);
    // A child exits with status 0 only if all its calls booked. _exit ends it without running the
    // atexit handlers and static destructors it shares with the parent.
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < kCalls; ++i) failures += call(newadd, order("1")) != LEDGROX_BOOKED;
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    // The parent waits for both children and checks that each exited normally with status 0 before
    // reading the totals.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(balance(), "700");
  EXPECT_EQ(rows_of("useraccount"), 2 * kCalls);
  EXPECT_EQ(rows_of("orderinfo"), 2 * kCalls);
}

}  // namespace
}  // namespace kasvel
