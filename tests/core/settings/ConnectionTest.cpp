/*
 * Checks a single connection without any file: the texts for its kinds, its printable forms and
 * the rules it must meet before it is saved. The rules give a list of messages, empty for a valid
 * entry, and a throwing variant joins the same messages into one error. The last test covers the
 * protector used where no cipher exists. The messages are compared in full, so a change of wording
 * must be made here as well.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/settings/Connection.h"
#include "core/settings/ConnectionRules.h"
#include "core/settings/UnavailablePasswordProtector.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

// Valid except for what a case changes, so a message can only come from the name or the port.
Connection Ibkr(std::string name, int32_t port = 4002) {
  return {.Name = std::move(name), .Kind = ConnectionKind::Ibkr, .Host = "localhost", .Port = port};
}

// Takes the four required fields, so that a case can leave out any of them.
Connection Rithmic(std::string url, std::string system, std::string user, std::string password) {
  return {.Name = "R",
          .Kind = ConnectionKind::Rithmic,
          .RithmicUrl = std::move(url),
          .RithmicSystem = std::move(system),
          .RithmicUser = std::move(user),
          .Password = std::move(password)};
}

// Puts a bar between messages, which keeps their number and order visible; a valid entry gives an
// empty string.
std::string Joined(const std::vector<std::string>& messages) {
  std::string joined;
  for (const std::string& message : messages) joined += (joined.empty() ? "" : "|") + message;
  return joined;
}

TEST(ConnectionKindsTest, FileTextsLabelsAndStrictParsing) {
  EXPECT_EQ(ConnectionKinds::ToJson(ConnectionKind::Ibkr), "ibkr");
  EXPECT_EQ(ConnectionKinds::ToJson(ConnectionKind::Rithmic), "rithmic");
  // A value outside the enum falls back to the simulated text instead of failing.
  EXPECT_EQ(ConnectionKinds::ToJson(static_cast<ConnectionKind>(7)), "simulated");
  EXPECT_EQ(ConnectionKinds::Label(ConnectionKind::Ibkr), "Interactive Brokers");
  EXPECT_EQ(ConnectionKinds::Label(ConnectionKind::Simulated), "Simulado");
  EXPECT_EQ(ConnectionKinds::Parse("rithmic"), ConnectionKind::Rithmic);
  EXPECT_EQ(ConnectionKinds::Parse("simulated"), ConnectionKind::Simulated);
  // Parsing neither trims nor ignores case, so only the exact file texts are accepted.
  for (const char* text : {"IBKR", " ibkr", "tws", ""}) {
    try {
      ConnectionKinds::Parse(text);
      // Records the failure and goes on, so the remaining texts are still tried.
      ADD_FAILURE() << text;
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), "Tipo de conexión desconocido: " + std::string(text));
    }
  }
}

TEST(ConnectionTest, TextFormsNeverShowThePassword) {
  Connection rithmic = Rithmic("wss://gw:443", "Rithmic Test", "trader", "s3creto");
  rithmic.Name = "Mi cuenta";
  rithmic.RithmicGatewayName = "Test";
  EXPECT_EQ(rithmic.ToString(), "Mi cuenta (rithmic) Test / Rithmic Test / trader");
  // Without a gateway name, the description shows the address in its place.
  rithmic.RithmicGatewayName.clear();
  EXPECT_EQ(rithmic.Describe(), "wss://gw:443 / Rithmic Test / trader");
  std::ostringstream printed;
  // Printing to a stream is a separate way out for the password, so it is checked too.
  printed << rithmic;
  EXPECT_EQ(printed.str().find("s3creto"), std::string::npos);
  EXPECT_EQ(Ibkr("IBKR Gateway").ToString(), "IBKR Gateway (ibkr) localhost:4002");
  EXPECT_EQ(Connection{.Kind = ConnectionKind::Simulated}.Describe(), "datos simulados");
  EXPECT_EQ(RithmicGateways::Known().size(), 2u);
  EXPECT_TRUE(RithmicGateways::Known().contains(RithmicGateways::DefaultName));
  // Each built-in address must start the way the rules demand, or choosing it would give an entry
  // that cannot be saved.
  for (const auto& [name, url] : RithmicGateways::Known()) EXPECT_TRUE(url.starts_with("wss://"));
}

TEST(ConnectionRulesTest, MessagesInTheirOrder) {
  // One saved name has blanks around it, so the duplicate check must trim both sides to find it.
  const std::vector<std::string> saved = {"IBKR Gateway", "  Cuenta Ñ "};
  struct Case {
    Connection Candidate;
    std::string Expected;
  };
  // The name is free and not reserved, so the refusal can only come from the kind.
  Connection simulated{.Name = "Otro", .Kind = ConnectionKind::Simulated};
  // Ports 0 and 70000 fail while 65535 passes as the upper limit. A host of blanks counts as
  // missing, yet a password of one blank is accepted. The address may have blanks around it and
  // capitals in WSS, but no other scheme will do. An empty address gives only the message that it
  // is missing, not the one about its start as well.
  const Case cases[] = {
      {Ibkr("  Nueva  "), ""},
      {Ibkr("   "), "Falta el nombre de la conexión."},
      {Ibkr(" ibkr gateway "), "Ya existe una conexión llamada «ibkr gateway»."},
      {Ibkr("cuenta ñ"), "Ya existe una conexión llamada «cuenta ñ»."},
      {Ibkr("SIMULADO"), "«Simulado» es un nombre reservado."},
      {Ibkr("P", 0), "El puerto debe estar entre 1 y 65535."},
      {Ibkr("P", 70000), "El puerto debe estar entre 1 y 65535."},
      {Ibkr("P", 65535), ""},
      {{.Name = "P", .Kind = ConnectionKind::Ibkr, .Host = " ", .Port = 1},
       "Falta la IP o el nombre del equipo donde está el Gateway."},
      {Rithmic("", "", "", ""),
       "Falta la dirección del servidor de Rithmic.|Falta el nombre del sistema (System) de "
       "Rithmic.|Falta el usuario de Rithmic.|Falta la contraseña de Rithmic."},
      {Rithmic("ws://gw:443", "S", "U", "p"),
       "La dirección del servidor de Rithmic debe empezar por wss://"},
      {Rithmic("https://gw", "S", "U", "p"),
       "La dirección del servidor de Rithmic debe empezar por wss://"},
      {Rithmic("  WSS://gw:443 ", "S", "U", " "), ""},
      {simulated, "La conexión simulada no se puede editar."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(ConnectionRules::Validate(c.Candidate, saved)), c.Expected)
        << c.Candidate.ToString();
  }
  try {
    // Only address and user are missing, so the error holds just those two messages, in rule order
    // and separated by a space.
    ConnectionRules::ThrowIfInvalid(Rithmic("", "S", "", "p"), {});
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(),
                 "Falta la dirección del servidor de Rithmic. Falta el usuario de Rithmic.");
  }
}

TEST(UnavailablePasswordProtectorTest, BothOperationsFailWithTheirMessages) {
  const UnavailablePasswordProtector protector;
  EXPECT_FALSE(protector.ProtectsPasswords());
  try {
    protector.Protect("x");
    ADD_FAILURE();
  } catch (const ProtectionUnavailableException& error) {
    EXPECT_STREQ(error.what(),
                 "No hay cifrado disponible en este sistema; la contraseña no se guarda");
  }
  try {
    // The text is valid Base64, so the failure comes from the missing cipher and not from a
    // malformed input.
    protector.Unprotect("eA==");
    ADD_FAILURE();
  } catch (const ProtectionUnavailableException& error) {
    EXPECT_STREQ(error.what(), "No hay cifrado disponible en este sistema");
  }
}

}  // namespace
}  // namespace vc::core
