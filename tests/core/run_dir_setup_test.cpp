// The set-up of a run directory (scripts/prepare_run_dir.sh), run for real
// into a temporary folder, with the MariaDB tools it calls wrapped so that
// their command lines are recorded.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString read_all(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool write_all(const QString& file, const QByteArray& bytes, QFile::Permissions permissions) {
  QFile f(file);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
         f.setPermissions(permissions);
}

// Runs a program to its end; its standard output.
QString run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, arguments);
  if (!p.waitForFinished(180000)) return "<did not finish>";
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(RunDirectorySetUp, FoldersAccountsAndAPasswordNoCommandLineShows) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString dir = tmp.path();
  const QString log = dir + "/command_lines.log";
  QDir().mkpath(dir + "/wrap");
  for (const char* tool : {"mariadb", "mariadb-admin", "mariadbd", "mariadb-install-db"}) {
    const QString real = QStandardPaths::findExecutable(tool);
    ASSERT_FALSE(real.isEmpty()) << tool;
    const QByteArray wrapper = "#!/bin/sh\nprintf '%s\\n' \"$0 $*\" >> '" + log.toUtf8() +
                               "'\nexec '" + real.toUtf8() + "' \"$@\"\n";
    ASSERT_TRUE(write_all(dir + "/wrap/" + tool, wrapper,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PATH", dir + "/wrap:" + env.value("PATH"));
  const QString run_dir = dir + "/run";
  const QString script = KASVEL_SOURCE_DIR "/scripts/prepare_run_dir.sh";
  const QString said = run("sh", {script, run_dir, KASVEL_TOOLS_DIR "/kasvel-passwd"}, env);
  ASSERT_TRUE(said.contains("administrator account: admin")) << said.toStdString();

  // The program writes barcode pictures into these and never makes them.
  EXPECT_TRUE(QFileInfo(run_dir + "/tiaomatel/piliang").isDir());

  // The database password was never on a command line, and the file that
  // carried it is gone.
  const QString password = read_all(run_dir + "/seething.txt");
  ASSERT_FALSE(password.isEmpty());
  const QString lines = read_all(log);
  EXPECT_TRUE(lines.contains("mariadb-admin")) << lines.toStdString();
  EXPECT_FALSE(lines.contains(password)) << lines.toStdString();
  EXPECT_FALSE(QFileInfo::exists(run_dir + "/mysql/setup.cnf"));
  // The reminder viewer reaches the same server with the same password,
  // kept where only the owner can read it.
  EXPECT_EQ(read_all(run_dir + "/tixo.ini"),
            "[tixo]\r\nPort=3306\r\nUser=root\r\nPassword=" + password + "\r\n");
  EXPECT_EQ(QFileInfo(run_dir + "/tixo.ini").permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);

  // The accounts of the prepared server: the program's and the local
  // administrator's, both with the password, and MariaDB's own system owner.
  const QString socket = dir + "/check.sock";
  const QString client = dir + "/client.cnf";
  ASSERT_TRUE(write_all(client,
                        ("[client]\nuser=root\npassword=" + password + "\nsocket=" + socket + "\n")
                            .toUtf8(),
                        QFile::ReadOwner | QFile::WriteOwner));
  QProcess server;
  server.start(QStandardPaths::findExecutable("mariadbd"),
               {"--no-defaults", "--user=root", "--datadir=" + run_dir + "/mysql/data",
                "--skip-networking", "--socket=" + socket, "--pid-file=" + dir + "/check.pid",
                "--log-error=" + dir + "/check.err"});
  ASSERT_TRUE(server.waitForStarted(10000));
  const QString admin = QStandardPaths::findExecutable("mariadb-admin");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return run(admin, {"--defaults-file=" + client, "ping"}).contains("alive"); }, 60000));
  EXPECT_EQ(run("mariadb", {"--defaults-file=" + client, "-N", "-e",
                            "select concat(user,'@',host,' ',length(authentication_string) > 0) "
                            "from mysql.user order by user, host"}),
            "mariadb.sys@localhost 0\nroot@127.0.0.1 1\nroot@localhost 1\n");
  run(admin, {"--defaults-file=" + client, "shutdown"});
  EXPECT_TRUE(server.waitForFinished(60000));

  // A second run keeps what exists.
  const QString again = run("sh", {script, run_dir, KASVEL_TOOLS_DIR "/kasvel-passwd"}, env);
  EXPECT_FALSE(again.contains("administrator account")) << again.toStdString();
  EXPECT_EQ(read_all(run_dir + "/seething.txt"), password);
}

}  // namespace
