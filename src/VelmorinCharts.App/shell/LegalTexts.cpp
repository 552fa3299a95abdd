/*
 * Holds the Spanish wording the user has to accept, together with its titles and versions. The two
 * body methods assemble their paragraphs on each call and join them with blank lines, while the
 * versions are copied from core::LegalVersions. Wording and version are therefore separate:
 * editing a text here does not change its version.
 */
#include "VelmorinCharts.App/shell/LegalTexts.h"

#include <QStringList>

#include "core/app/ProductWeb.h"
#include "core/settings/LegalAcceptance.h"

namespace vc::app {

namespace {

// Passes the length explicitly, because a string_view need not end in a null character.
QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// These strings are built during static initialisation, so code that runs at that stage in another
// source file cannot count on them being filled yet.
const QString LegalTexts::TermsVersion = FromView(core::LegalVersions::Terms);
const QString LegalTexts::OrderRiskVersion = FromView(core::LegalVersions::OrderRisk);
const QString LegalTexts::TermsTitle = QStringLiteral("Condiciones de uso y aviso de riesgo");
const QString LegalTexts::OrderRiskTitle = QStringLiteral("Activar el envío de órdenes reales");

// Inside a paragraph a single line break sets the capitalised title apart from its text; the blank
// lines come only from the join. The address is inserted into the last paragraph alone, before
// joining, so a percent sign in the others would be left as it is.
QString LegalTexts::TermsBody() {
  const QStringList paragraphs = {
      QStringLiteral(
          "AVISO DE RIESGO\n"
          "Operar con futuros, opciones y otros derivados conlleva un riesgo elevado de pérdidas, "
          "que pueden superar el capital depositado, y no es adecuado para todos los inversores. "
          "Los resultados pasados no garantizan resultados futuros."),
      QStringLiteral(
          "NO ES ASESORAMIENTO\n"
          "VelmorinCharts es una herramienta de análisis y ejecución. No ofrece asesoramiento de "
          "inversión ni recomienda operaciones. Sus gráficos, indicadores, alertas, niveles, "
          "estadísticas y estrategias son información de apoyo y no garantizan ningún "
          "resultado."),
      QStringLiteral(
          "RESPONSABILIDAD DEL USUARIO\n"
          "Eres tú quien decide qué operar y quien envía las órdenes. Eres el único responsable "
          "de todas las órdenes enviadas desde tu cuenta, incluidas las de cualquier estrategia o "
          "función automática que hayas activado, y debes vigilar tus posiciones y tus órdenes de "
          "protección."),
      QStringLiteral(
          "DATOS Y EJECUCIÓN\n"
          "Los datos de mercado, las posiciones y la ejecución dependen del bróker, de la "
          "conexión y de terceros, y pueden llegar con retraso, incompletos o erróneos, o "
          "interrumpirse. PLUXA no responde de esos cortes, retrasos o errores."),
      QStringLiteral("Estas condiciones se rigen por la ley española. El aviso legal y las "
                     "condiciones completas están en %1.")
          .arg(QString::fromStdString(core::ProductWeb::Address())),
  };
  return paragraphs.join(QStringLiteral("\n\n"));
}

// "Cuenta: " has to stay last and keep its trailing space, because LegalGate::EnsureOrderRiskAsync
// adds the account straight after it: account "A1" ends the notice with "Cuenta: A1".
QString LegalTexts::OrderRiskBody() {
  const QStringList paragraphs = {
      QStringLiteral("Al activar el envío de órdenes, VelmorinCharts podrá enviar órdenes a tu "
                     "cuenta real con cada pulsación de Comprar, Vender, BE o Close, y con las "
                     "funciones automáticas que actives."),
      QStringLiteral("Las órdenes se ejecutan en mercados reales y pueden causar pérdidas, incluso "
                     "superiores al capital de la cuenta. Un fallo del programa, de la conexión o "
                     "del bróker puede hacer que una orden no se envíe, se envíe dos veces o "
                     "llegue tarde."),
      QStringLiteral("Eres el único responsable de las órdenes enviadas desde tu cuenta y de sus "
                     "consecuencias. PLUXA no responde de las pérdidas derivadas de ellas."),
      QStringLiteral("Empieza con tamaños pequeños, comprueba cada orden y no dejes posiciones "
                     "abiertas sin vigilar ni sin orden de protección."),
      QStringLiteral("Cuenta: "),
  };
  // join puts separators only between elements, so nothing follows "Cuenta: " and the account
  // lands on the same line.
  return paragraphs.join(QStringLiteral("\n\n"));
}

}  // namespace vc::app
