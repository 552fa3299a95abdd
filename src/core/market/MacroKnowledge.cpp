// What each kind of calendar event means for stock indices. The order of the rows matters:
// "core cpi" before "cpi", "core pce" before the general rows, the private ADP estimate before
// the official payrolls.
#include "core/market/MacroCalendar.h"
#include "core/market/MacroImpact.h"

namespace vc::core {

// Each row pairs lower-case title fragments with a Spanish text, a flag and a direction for the
// indices. 1 means a higher figure tends to help them, as with retail sales; -1 means it tends to
// hurt them, as with the unemployment rate. The central-bank statements and the trade balance
// carry false and 0 because their texts give no dependable direction. Some fragments contain
// others: "adp non-farm employment change" includes "non-farm employment change", so a first-match
// search that met the payrolls row first would stop there for an ADP title.
const std::vector<MacroKnowledgeRow>& MacroCalendar::Knowledge() {
  // Built on the first call and shared by later ones; the language runs this construction once
  // even when several threads arrive together. Long texts are adjacent literals joined without a
  // separator, so the space that ends a broken piece has to stay: without it "misma " and
  // "lectura" would run together.
  static const std::vector<MacroKnowledgeRow> rows = {
      {{"adp non-farm employment change", "adp employment"},
       "Estimación privada (ADP) del empleo no agrícola, previa a las nóminas oficiales: misma "
       "lectura que estas pero con menos fiabilidad histórica.",
       true,
       1},
      {{"non-farm employment change", "nonfarm payrolls", "non-farm payrolls", "nfp"},
       "Nóminas no agrícolas: empleos netos creados en el mes fuera del sector agrícola. Una "
       "cifra muy por encima de lo esperado señala una economía fuerte, aunque si es demasiado "
       "fuerte puede alimentar el temor a que la Fed mantenga los tipos altos más tiempo.",
       true,
       1},
      {{"unemployment rate"},
       "Tasa de paro. Una subida indica debilidad en el mercado laboral.",
       true,
       -1},
      {{"unemployment claims", "jobless claims", "continuing claims"},
       "Solicitudes semanales de subsidio de desempleo. Una cifra alta indica que más gente se "
       "está quedando sin trabajo: señal de debilidad en el mercado laboral.",
       true,
       -1},
      {{"average hourly earnings"},
       "Salario medio por hora. Una subida fuerte presiona los márgenes empresariales y alimenta "
       "la inflación, lo que puede llevar a la Fed a mantener los tipos altos.",
       true,
       -1},
      {{"core cpi", "core consumer price index"},
       "Inflación subyacente (sin alimentos ni energía): el dato de precios que más vigila la "
       "Fed. Una cifra más alta de lo esperado suele ser bajista para la bolsa porque anticipa "
       "tipos altos durante más tiempo.",
       true,
       -1},
      {{"cpi", "consumer price index"},
       "Índice de Precios al Consumo (inflación). Una cifra más alta de lo esperado suele ser "
       "bajista para la bolsa porque anticipa una Fed más dura.",
       true,
       -1},
      {{"ppi", "producer price index"},
       "Precios de producción: inflación en origen, suele anticipar movimientos en el CPI de los "
       "meses siguientes.",
       true,
       -1},
      {{"core pce", "pce price index"},
       "Gasto en Consumo Personal (PCE): el indicador de inflación preferido oficialmente por la "
       "Fed.",
       true,
       -1},
      {{"retail sales"},
       "Ventas minoristas: mide el consumo, el motor principal de la economía estadounidense. "
       "Más consumo suele traducirse en más beneficio empresarial.",
       true,
       1},
      {{"gross domestic product", "gdp"},
       "Producto Interior Bruto: crecimiento económico total de la zona. Más crecimiento del "
       "esperado suele ser alcista para la bolsa.",
       true,
       1},
      {{"ism manufacturing", "ism services", "manufacturing pmi", "services pmi", "composite pmi"},
       "Índice de actividad empresarial (PMI/ISM): por encima de 50 indica expansión. Una "
       "lectura más alta señala una economía en expansión.",
       true,
       1},
      {{"consumer confidence", "consumer sentiment"},
       "Confianza/sentimiento del consumidor: anticipa el gasto futuro de los hogares.",
       true,
       1},
      {{"durable goods"},
       "Pedidos de bienes duraderos: inversión empresarial y de consumo en bienes de larga "
       "duración.",
       true,
       1},
      {{"housing starts", "building permits", "existing home sales", "new home sales"},
       "Indicador del sector inmobiliario, muy sensible a los tipos de interés.",
       true,
       1},
      {{"zew economic sentiment"},
       "Encuesta de sentimiento económico (ZEW) entre analistas: anticipa la actividad de los "
       "próximos meses.",
       true,
       1},
      {{"ifo business climate"},
       "Encuesta de clima empresarial (IFO) entre empresas alemanas: termómetro adelantado de la "
       "mayor economía de la eurozona.",
       true,
       1},
      {{"federal funds rate", "fed interest rate decision", "interest rate decision"},
       "Decisión de tipos de interés. Una subida de tipos (o un tono más duro de lo esperado) "
       "suele ser bajista para la bolsa; un recorte o un tono más suave, alcista.",
       true,
       -1},
      {{"fomc statement", "fomc press conference", "ecb press conference",
        "monetary policy statement"},
       "Comunicado o rueda de prensa del banco central tras su decisión de tipos: el mercado "
       "analiza el tono (duro o suave) sobre inflación y empleo para anticipar los próximos "
       "movimientos.",
       false,
       0},
      {{"trade balance"},
       "Balanza comercial: diferencia entre exportaciones e importaciones. Su efecto en la bolsa "
       "es indirecto y poco predecible.",
       false,
       0},
  };
  // The vector is const and static, so callers may keep references to its rows while the program
  // runs.
  return rows;
}

// Picks a text from the impact alone, without the event's title. The returned view points into a
// string literal, so it needs no owner; a text assembled in a local string could not be returned
// this way. The comparison is exact, so a label in another letter case gets the final text.
std::string_view MacroCalendar::GenericExplanation(std::string_view impact) {
  // This text says that no pattern is known for the event, so it suits only events that no row of
  // Knowledge covers.
  if (impact == MacroImpact::High) {
    return "Dato de alto impacto: puede mover el mercado con fuerza en el momento de su "
           "publicación. No hay un patrón conocido para este evento concreto; conviene vigilar "
           "la reacción del precio en vivo.";
  }
  if (impact == MacroImpact::Medium) {
    return "Dato de impacto medio: puede generar volatilidad puntual, normalmente menor que la "
           "de los eventos de alto impacto.";
  }
  // A holiday is not a degree of impact: without its own branch it would be described as a
  // low-impact figure.
  if (impact == MacroImpact::Holiday) {
    return "Festivo bancario: mercados con menos liquidez de lo habitual, lo que puede hacer los "
           "movimientos más erráticos.";
  }
  // No test guards this line, so an empty or unrecognised label ends here as well as low impact; a
  // new level reads as low until it gets a branch above.
  return "Dato de impacto bajo: su efecto habitual en el mercado es limitado.";
}

}  // namespace vc::core
