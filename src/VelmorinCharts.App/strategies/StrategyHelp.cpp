/*
 * Supplies the Spanish explanations of settings fields and hangs them on controls as tooltips. All
 * holds the table of label starts and texts, For searches it with a field's label, and Attach puts
 * the text found on the control together with a HelpToolTip that gets the delay and width set in
 * the class. Fields are matched by the wording of their labels, so rewording a label in a dialog
 * can cost it its tooltip without any error.
 */
#include "VelmorinCharts.App/strategies/StrategyHelp.h"

#include "VelmorinCharts.App/strategies/HelpToolTip.h"

namespace vc::app {

using namespace Qt::StringLiterals;

// The table is built on the first call and lives until the program ends, so the reference can be
// kept. The texts are fixed: a limit quoted in one, such as the 20 contracts, is not read from the
// constant that bounds the field and has to be changed by hand along with it.
const std::vector<StrategyHelp::Pair>& StrategyHelp::All() {
  // A label here is only the start of a field's label, so one entry can serve several wordings:
  // "Horario" also covers "Horario por tramos (hora de Madrid)". As the first match wins, a short
  // label placed before a longer one with the same start would hide the longer one.
  static const std::vector<Pair> pairs{
      {u"Contratos por orden"_s,
       u"Cuántos contratos tiene cada orden de entrada. Cada Strong OB nuevo genera una orden "
       u"independiente con este tamaño (máximo 20)."_s},
      {u"Objetivo (R"_s,
       u"Distancia del objetivo desde la entrada, medida en múltiplos del riesgo. El riesgo es la "
       u"distancia de la entrada al stop (la mitad del OB). Con R = 1 el objetivo queda tan lejos "
       u"como el stop; con R = 3, el triple."_s},
      {u"Velas máx. sin ejecutar"_s,
       u"Si el límite no se ejecuta en este número de velas desde que se colocó, se cancela "
       u"(caduca). Evita dejar órdenes viejas lejos del precio."_s},
      {u"Horario"_s,
       u"Tramos del día, en hora de Madrid, en los que la estrategia puede colocar órdenes. Al "
       u"terminar cada tramo se cancelan todas las órdenes pendientes. Las posiciones ya abiertas "
       u"conservan su stop y su objetivo."_s},
      {u"Órdenes vivas máx."_s,
       u"Tope de órdenes de entrada pendientes a la vez. Si llega una señal nueva con el tope "
       u"lleno, se cancela la más antigua para hacer sitio."_s},
      {u"Órdenes nuevas por vela"_s,
       u"Máximo de órdenes nuevas que se colocan al cerrar cada vela. Es un freno antiametralleta: "
       u"evita lanzar muchas a la vez cuando salen varios OB juntos."_s},
      {u"Pérdida diaria máx."_s,
       u"Si la pérdida del día alcanza este importe en dólares, la estrategia se detiene y cancela "
       u"lo pendiente hasta el día siguiente. 0 = sin límite."_s},
      {u"Margen por contrato"_s,
       u"Margen que se reserva por contrato al calcular cuántas órdenes caben con el disponible de "
       u"la cuenta (disponible menos el margen de lo ya abierto). 0 = no limitar por fondos, solo "
       u"por el tope de órdenes."_s},
      {u"Mecha máxima"_s,
       u"Cada una de las dos velas del patrón puede tener como mucho este porcentaje de su rango "
       u"en "
       u"mechas. Cuanto más bajo, más limpio y exigente es el patrón."_s},
      {u"Retroceso máximo"_s,
       u"Máximo que puede retroceder el precio entre las dos velas del patrón, como porcentaje del "
       u"cuerpo de la primera. Cuanto más bajo, menos dudas entre las dos velas."_s},
      {u"Cuerpo mínimo"_s,
       u"Tamaño mínimo del cuerpo de cada vela del patrón, medido en veces el ATR (la volatilidad "
       u"media reciente). Filtra movimientos pequeños."_s},
      {u"Tamaño mínimo OB"_s,
       u"Tamaño mínimo del bloque de órdenes, en ticks. Los OB más pequeños se descartan."_s},
      {u"Carpeta de ticks"_s,
       u"Carpeta con los ficheros de ticks guardados, uno por día "
       u"(INSTRUMENTO_aaaammdd.bin)."_s},
      {u"Instrumento"_s,
       u"Instrumento cuyos ticks se usan. Debe coincidir con el prefijo de los ficheros de la "
       u"carpeta (por ejemplo MES)."_s},
      {u"Desde"_s, u"Primer día del rango simulado."_s},
      {u"Hasta"_s, u"Último día del rango simulado."_s},
      {u"Velas de"_s,
       u"Temporalidad de las velas sobre las que se detectan los Strong OB. La estrategia real usa "
       u"la temporalidad del gráfico donde la actives."_s},
      {u"Tamaño del tick"_s, u"Movimiento mínimo del precio (0,25 en ES y MES)."_s},
      {u"Valor del punto"_s,
       u"Dólares por punto de un contrato: 5 $ en MES, 50 $ en ES. Con el tick de 0,25 cada tick "
       u"vale 1,25 $ en MES."_s},
      {u"Capital inicial"_s,
       u"Capital de partida de la simulación. Junto con el margen por contrato decide cuántas "
       u"órdenes caben; si no cubre el margen de un contrato no se coloca ninguna."_s},
      {u"Comisión por lado"_s,
       u"Comisión en dólares por contrato y por cada lado de la operación (entrada y salida). Cada "
       u"operación completa paga el doble."_s},
      {u"Ticks que debe atravesar el límite"_s,
       u"Ticks que el precio debe pasar más allá del límite de entrada para darla por ejecutada. "
       u"0 = basta con tocarlo (optimista); 1 = debe atravesarlo un tick (más realista, porque en "
       u"la cola real no siempre te llenan)."_s},
      {u"Ticks que debe atravesar el objetivo"_s,
       u"Ticks que el precio debe pasar más allá del objetivo para darlo por ejecutado. 0 = basta "
       u"con tocarlo (optimista)."_s},
      {u"Deslizamiento del stop"_s,
       u"Ticks de peor precio al ejecutarse el stop, porque sale a mercado cruzando el spread. 1 "
       u"es un valor razonable."_s},
  };
  return pairs;
}

std::optional<QString> StrategyHelp::For(QStringView label) {
  for (const Pair& pair : All()) {
    // The test runs one way: the field's label must begin with the table's label. "Objetivo (R,
    // medido desde la entrada)" begins with "Objetivo (R" and gets its text, while a bare
    // "Objetivo" is too short and finds nothing.
    if (label.startsWith(pair.Label, Qt::CaseInsensitive)) return pair.Text;
  }
  return std::nullopt;
}

// Does the work of Explain without depending on the control's type, so the template only has to
// forward the call and return the caller's own pointer.
void StrategyHelp::Attach(QWidget* control, QStringView label) {
  const std::optional<QString> text = For(label);
  // A null control is accepted and ignored. Without a text nothing is touched, so a tooltip the
  // control already had stays.
  if (!text || !control) return;
  control->setToolTip(*text);
  // A second call on the same control replaces the text but adds no second HelpToolTip. Only
  // direct children are searched, since a nested widget may have a helper of its own that does not
  // serve this control.
  if (!control->findChild<HelpToolTip*>(QString(), Qt::FindDirectChildrenOnly)) {
    new HelpToolTip(control, TipDelayMs, TipWidth);
  }
}

}  // namespace vc::app
