/*
 * Drives the WebSocket transport over real TLS against a local fake server and checks what reaches
 * the caller: whole frames, the end of a connection, or a failed connect. Client starts the
 * connect, pumps the event loop until the outcome callback runs, and gathers what the transport
 * delivers. Tests then push, close or drop from the fake's side and pump again until the effect
 * shows, since nothing arrives without a running event loop. The last tests cover which root
 * certificates end up trusted.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/util/DataFolder.h"
#include "core/util/ExceptionText.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/protocol/RithmicFraming.h"
#include "rithmic/transport/RithmicCertificates.h"
#include "rithmic/transport/WebSocketError.h"
#include "rithmic/transport/WebSocketTransport.h"
#include "support/FutureWait.h"
#include "support/TempDataFolder.h"
#include "support/rithmic/FakeRithmic.h"

namespace vc::rithmic::test {
namespace {

using vc::test::FakeCertificate;
using vc::test::FakeRithmic;
using vc::test::RunEventsUntil;

// One transport on the test thread, with what it delivered.
class Client {
 public:
  // Takes a ready transport, so a test can use one made by the factory, whose roots come from
  // elsewhere than the default below.
  explicit Client(std::unique_ptr<IRithmicTransport> transport)
      : transport_(std::move(transport)) {}
  // By default the fake's test CA is added as a root, which lets the handshake with its ordinary
  // certificate succeed. An empty list leaves just the system roots.
  explicit Client(QList<QSslCertificate> roots = FakeRithmic::TestCa())
      : Client(std::make_unique<WebSocketTransport>(std::move(roots))) {}

  // Null when the connection opened, else the failure.
  std::exception_ptr Connect(const std::string& url) {
    // The callbacks capture this, so the client must stay at its address while the transport can
    // still call back.
    transport_->ConnectAsync(
        url,
        {[this](const QByteArray& frame) { received_.push_back(frame); }, [this] { ++ended_; }},
        [this](std::exception_ptr failure) {
          failure_ = failure;
          finished_ = true;
        });
    // finished_ is not reset, so a second Connect on the same client would return the first
    // outcome at once; tests make a new Client for each attempt. On a timeout this expectation has
    // already failed the test, and the null returned then does not mean an open connection.
    EXPECT_TRUE(RunEventsUntil([this] { return finished_; }));
    return failure_;
  }

  IRithmicTransport& Transport() { return *transport_; }
  const std::vector<QByteArray>& Received() const { return received_; }
  int Ended() const { return ended_; }

 private:
  std::unique_ptr<IRithmicTransport> transport_;
  std::vector<QByteArray> received_;
  int ended_ = 0;
  bool finished_ = false;
  std::exception_ptr failure_;
};

// The symbol length sets the size of the message: 300 gives one long enough to be worth splitting.
rti::ResponseTimeBarReplay Bar(size_t symbol_length) {
  rti::ResponseTimeBarReplay bar;
  bar.set_template_id(203);
  bar.set_symbol(std::string(symbol_length, 'S'));
  bar.set_close_price(4512.25);
  return bar;
}

TEST(WebSocketTransportTest, FragmentedAndTextMessagesArriveWhole) {
  FakeRithmic fake;
  Client client;
  ASSERT_EQ(client.Connect(fake.Url()), nullptr);
  ASSERT_TRUE(fake.WaitForOpenConnections(1));

  const rti::ResponseTimeBarReplay split = Bar(300);
  ASSERT_EQ(fake.PushFragmented(split, 3), 1);
  // The length is given because the text holds zero bytes, at which a plain C string would end: 4
  // prefix bytes plus 5 letters make 9. The prefix, read as a big-endian number, is 5, the length
  // of "hello".
  const QByteArray text("\x00\x00\x00\x05hello", 9);
  ASSERT_EQ(fake.PushText(text), 1);

  ASSERT_TRUE(RunEventsUntil([&] { return client.Received().size() == 2; }));
  // The frame is compared with its encoded form, length prefix included: the transport joins
  // fragments but does not strip the framing.
  EXPECT_EQ(client.Received()[0], RithmicFraming::Encode(split));
  EXPECT_EQ(client.Received()[1], text);
  EXPECT_EQ(client.Ended(), 0);
}

TEST(WebSocketTransportTest, SendsOneBinaryMessagePerFrameAndClosesNormally) {
  FakeRithmic fake;
  Client client;
  ASSERT_EQ(client.Connect(fake.Url()), nullptr);
  rti::RequestLogin login;
  login.set_template_id(10);
  login.add_user_msg("k");
  const QByteArray frame = RithmicFraming::Encode(login);
  client.Transport().Send(frame);
  ASSERT_TRUE(RunEventsUntil([&] { return fake.ReceivedWithTemplate(10).size() == 1; }));
  // The bytes must arrive exactly as encoded, so the transport adds no prefix of its own to the
  // frame.
  EXPECT_EQ(fake.ReceivedWithTemplate(10)[0].Frame, frame);

  bool closed = false;
  client.Transport().CloseAsync([&] { closed = true; });
  ASSERT_TRUE(RunEventsUntil([&] { return closed; }));
  // The close callback reports the client's side; the server notices on its own, so its count is
  // awaited separately.
  EXPECT_TRUE(RunEventsUntil([&] { return fake.OpenConnections() == 0; }));
  // After the close, Send throws at once instead of dropping the frame silently.
  EXPECT_THROW(client.Transport().Send(frame), WebSocketError);

  // Closing again has nothing to send and still reports.
  bool closed_again = false;
  client.Transport().CloseAsync([&] { closed_again = true; });
  EXPECT_TRUE(RunEventsUntil([&] { return closed_again; }));
}

// An orderly close and an abrupt drop must look the same to the owner: the ended callback runs
// once in either case.
TEST(WebSocketTransportTest, APeerCloseOrDropEndsTheConnection) {
  FakeRithmic fake;
  Client closed_by_peer;
  Client dropped;
  ASSERT_EQ(closed_by_peer.Connect(fake.Url()), nullptr);
  ASSERT_TRUE(fake.WaitForOpenConnections(1));
  fake.CloseConnections();
  ASSERT_TRUE(RunEventsUntil([&] { return closed_by_peer.Ended() == 1; }));

  // The second client connects only after the first has ended, so the fake has one open connection
  // again and the drop hits just this one.
  ASSERT_EQ(dropped.Connect(fake.Url()), nullptr);
  ASSERT_TRUE(fake.WaitForOpenConnections(1));
  fake.DropConnections();
  ASSERT_TRUE(RunEventsUntil([&] { return dropped.Ended() == 1; }));
}

TEST(WebSocketTransportTest, AMessageOverTheLimitEndsTheConnection) {
  FakeRithmic fake;
  Client client;
  ASSERT_EQ(client.Connect(fake.Url()), nullptr);
  ASSERT_TRUE(fake.WaitForOpenConnections(1));
  // One byte over the limit is the smallest message that must be refused. It ends the connection
  // and is not delivered, not even in part.
  ASSERT_EQ(fake.PushRaw(QByteArray(WebSocketTransport::kMaxMessageSize + 1, 'x')), 1);
  ASSERT_TRUE(RunEventsUntil([&] { return client.Ended() == 1; }));
  EXPECT_TRUE(client.Received().empty());
}

TEST(WebSocketTransportTest, RefusesServersItCannotTrust) {
  struct Case {
    const char* name;
    FakeCertificate certificate;
    bool with_test_ca;
  };
  // Each case spoils one thing: a good certificate whose CA is not among the roots, then a wrong
  // name and a self-signed certificate with the test CA present, so that a missing root cannot be
  // the cause.
  const std::vector<Case> cases = {
      {"no extra root", FakeCertificate::Trusted, false},
      {"wrong host name", FakeCertificate::WrongName, true},
      {"self-signed", FakeCertificate::SelfSigned, true},
  };
  for (const Case& c : cases) {
    FakeRithmic fake(c.certificate);
    Client client(c.with_test_ca ? FakeRithmic::TestCa() : QList<QSslCertificate>{});
    const std::exception_ptr failure = client.Connect(fake.Url());
    ASSERT_NE(failure, nullptr) << c.name;
    EXPECT_THROW(std::rethrow_exception(failure), WebSocketError) << c.name;
    // Only the fixed start of the message is checked, as the text after it depends on the cause.
    EXPECT_NE(core::ExceptionMessage(failure).find("No se pudo abrir la conexion con Rithmic: "),
              std::string::npos)
        << core::ExceptionMessage(failure);
    // The refusal comes during the TLS handshake, before the fake counts a connection.
    EXPECT_EQ(fake.Connections(), 0) << c.name;
  }
}

TEST(WebSocketTransportTest, RefusesAnAddressWithoutTls) {
  FakeRithmic fake;
  Client client;
  // The refusal arrives through the failure callback, not as an exception out of ConnectAsync,
  // which would escape from Connect here.
  const std::exception_ptr failure =
      client.Connect("ws://127.0.0.1:" + std::to_string(fake.Port()));
  ASSERT_NE(failure, nullptr);
  EXPECT_THROW(std::rethrow_exception(failure), RithmicException);
  EXPECT_EQ(core::ExceptionMessage(failure),
            "La dirección del servidor de Rithmic debe empezar por wss://");
  EXPECT_TRUE(fake.Received().empty());
}

TEST(WebSocketTransportTest, ARefusedHandshakeFailsTheConnect) {
  FakeRithmic fake;
  // The address and certificate are good, so the refusal alone makes the connect fail. Lifting it
  // and connecting with a new client shows that the fake was otherwise reachable.
  fake.SetRefuseConnections(true);
  Client client;
  EXPECT_NE(client.Connect(fake.Url()), nullptr);
  fake.SetRefuseConnections(false);
  Client later;
  EXPECT_EQ(later.Connect(fake.Url()), nullptr);
}

TEST(RithmicCertificatesTest, TheBundleInTheDataFolderIsTrusted) {
  vc::test::TempDataFolder data;
  // QFile::copy does not create folders, so the data folder must exist first. The bundle must be
  // in place before the factory makes its transport.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data.DataFolder())));
  ASSERT_TRUE(
      QFile::copy(QString::fromStdString(FakeRithmic::TestCaPath()),
                  QString::fromStdString(core::DataFile(RithmicCertificates::kBundleName))));

  // The only use of the data folder's bundle in this program: it is read once per run.
  WebSocketTransportFactory factory;
  FakeRithmic fake;
  // No roots are passed here, so the connect can succeed only if the factory found the test CA in
  // the bundle.
  Client client(factory.Create());
  EXPECT_EQ(client.Connect(fake.Url()), nullptr);
}

TEST(RithmicCertificatesTest, ExtraRootsJoinTheSystemsInsteadOfReplacingThem) {
  const QSslConfiguration plain = WebSocketTransport::TlsConfiguration({});
  EXPECT_EQ(plain.caCertificates(), QSslConfiguration::defaultConfiguration().caCertificates());

  const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
  const QList<QSslCertificate> trusted =
      WebSocketTransport::TlsConfiguration(FakeRithmic::TestCa()).caCertificates();
  // The test CA is a single certificate that the system does not hold, hence exactly one more.
  EXPECT_EQ(trusted.size(), system.size() + 1);
  EXPECT_TRUE(trusted.contains(FakeRithmic::TestCa().front()));
  // A machine may have no system roots, and front() on an empty list is not allowed.
  if (!system.isEmpty()) {
    EXPECT_TRUE(trusted.contains(system.front()));
  }
}

// An absent file and one without a certificate both give an empty list instead of an error.
TEST(RithmicCertificatesTest, LoadReadsEveryCertificateOfABundle) {
  vc::test::TempDataFolder data;
  EXPECT_TRUE(RithmicCertificates::Load(data.Root() + "/absent.pem").isEmpty());
  EXPECT_EQ(RithmicCertificates::Load(FakeRithmic::TestCaPath()), FakeRithmic::TestCa());

  const std::string junk = data.Root() + "/junk.pem";
  QFile file(QString::fromStdString(junk));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a certificate");
  // Closing flushes the text to disk before Load opens the file by its path.
  file.close();
  EXPECT_TRUE(RithmicCertificates::Load(junk).isEmpty());
}

}  // namespace
}  // namespace vc::rithmic::test
