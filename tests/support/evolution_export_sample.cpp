/*
 * Builds a fixed XML document of training cards and hands it back as bytes, so that import code
 * can be run on the same input every time. The cards nest three deep: a Scheda holds Seduta
 * elements and a Seduta holds Esercizio elements, and the order numbers start again at 1 inside
 * each parent. The counts of cards, sessions and exercises are also kept as constants in the
 * header, so a change to the text has to be made in both places.
 */
#include "support/evolution_export_sample.h"

namespace testsupport {

// The exercises add up as 5 + 5 + 6 in the first card, 6 + 5 in the second and 5 + 5 in the third,
// which gives the 37 of kSampleExercises; the sessions are 3 + 2 + 2 = 7. Five exercise codes
// (EVO-0010, EVO-0031, EVO-0052, EVO-0055 and EVO-0250) occur in two cards, so the 37 rows name 32
// different exercises. An importer that merges exercises by code therefore ends with fewer
// exercises than rows. Keep these repeats when editing, or that case is no longer covered.
QByteArray evolutionExportSample() {
    // The text begins right behind the opening parenthesis because an XML declaration must be the
    // very first thing in a document; a line break before it would make the sample malformed. In
    // the raw string the quotes need no escaping, while &quot; and &amp; stay as they are for the
    // XML parser to decode. The ripetizioni values are deliberately not all numbers: "8", "8-10",
    // "10 min", "30''" and "30 m" all occur. The note attribute is missing from many rows, and
    // recupero can be 0, so a reader has to cope with each of these.
    return QByteArrayLiteral(R"XML(<?xml version="1.0" encoding="UTF-8"?>
<!-- Evolution Fit 7.4 - Esportazione schede allenamento -->
<EvolutionFit versione="7.4" esportato="2026-11-30T18:22:41" operatore="reception">
  <Centro nome="Movara Fitness Milano" codice="MI-0042"/>
  <Schede totale="3">
    <Scheda codice="SCH-0142" nome="IPERTROFIA 3GG - Intermedio" obiettivo="Ipertrofia" livello="Intermedio" settimane="8" creata="2026-09-12">
      <Seduta nome="IPER A - Petto e Tricipiti" durata="60" ordine="1">
        <Esercizio ordine="1" codice="EVO-0031" nome="Panca piana bilanciere" serie="4" ripetizioni="8-10" recupero="90" note="Fermo di 1&quot; al petto"/>
        <Esercizio ordine="2" codice="EVO-0034" nome="Spinte manubri panca inclinata" serie="3" ripetizioni="10" recupero="90"/>
        <Esercizio ordine="3" codice="EVO-0040" nome="Croci ai cavi" serie="3" ripetizioni="12-15" recupero="60"/>
        <Esercizio ordine="4" codice="EVO-0107" nome="French press bilanciere EZ" serie="3" ripetizioni="10" recupero="75"/>
        <Esercizio ordine="5" codice="EVO-0112" nome="Push down alla corda" serie="3" ripetizioni="12" recupero="60" note="Gomiti fermi &amp; busto dritto"/>
      </Seduta>
      <Seduta nome="IPER B - Dorso e Bicipiti" durata="60" ordine="2">
        <Esercizio ordine="1" codice="EVO-0052" nome="Trazioni alla sbarra" serie="4" ripetizioni="6-8" recupero="120" note="Con elastico se serve"/>
        <Esercizio ordine="2" codice="EVO-0055" nome="Rematore bilanciere" serie="4" ripetizioni="8" recupero="90"/>
        <Esercizio ordine="3" codice="EVO-0058" nome="Lat machine presa stretta" serie="3" ripetizioni="10-12" recupero="75"/>
        <Esercizio ordine="4" codice="EVO-0120" nome="Curl bilanciere" serie="3" ripetizioni="10" recupero="60"/>
        <Esercizio ordine="5" codice="EVO-0124" nome="Curl a martello manubri" serie="3" ripetizioni="12" recupero="60"/>
      </Seduta>
      <Seduta nome="IPER C - Gambe e Spalle" durata="70" ordine="3">
        <Esercizio ordine="1" codice="EVO-0010" nome="Squat bilanciere" serie="4" ripetizioni="8" recupero="120"/>
        <Esercizio ordine="2" codice="EVO-0015" nome="Pressa orizzontale" serie="3" ripetizioni="12" recupero="90"/>
        <Esercizio ordine="3" codice="EVO-0019" nome="Leg curl sdraiato" serie="3" ripetizioni="12" recupero="60"/>
        <Esercizio ordine="4" codice="EVO-0080" nome="Lento avanti manubri" serie="3" ripetizioni="10" recupero="90"/>
        <Esercizio ordine="5" codice="EVO-0084" nome="Alzate laterali" serie="3" ripetizioni="15" recupero="45"/>
        <Esercizio ordine="6" codice="EVO-0201" nome="Calf raise in piedi" serie="4" ripetizioni="15" recupero="45"/>
      </Seduta>
    </Scheda>
    <Scheda codice="SCH-0158" nome="DIMAGRIMENTO 2GG - Principiante" obiettivo="Dimagrimento" livello="Principiante" settimane="6" creata="2026-10-03">
      <Seduta nome="DIMA 1 - Circuito total body" durata="45" ordine="1">
        <Esercizio ordine="1" codice="EVO-0301" nome="Tapis roulant" serie="1" ripetizioni="10 min" recupero="0" note="Riscaldamento, passo svelto"/>
        <Esercizio ordine="2" codice="EVO-0012" nome="Goblet squat" serie="3" ripetizioni="15" recupero="45"/>
        <Esercizio ordine="3" codice="EVO-0060" nome="Lat machine avanti" serie="3" ripetizioni="12" recupero="45"/>
        <Esercizio ordine="4" codice="EVO-0035" nome="Chest press" serie="3" ripetizioni="12" recupero="45"/>
        <Esercizio ordine="5" codice="EVO-0250" nome="Plank" serie="3" ripetizioni="30''" recupero="30"/>
        <Esercizio ordine="6" codice="EVO-0305" nome="Cyclette" serie="1" ripetizioni="15 min" recupero="0" note="Ritmo costante, frequenza 130-140"/>
      </Seduta>
      <Seduta nome="DIMA 2 - Cardio e core" durata="40" ordine="2">
        <Esercizio ordine="1" codice="EVO-0310" nome="Ellittica" serie="1" ripetizioni="12 min" recupero="0"/>
        <Esercizio ordine="2" codice="EVO-0016" nome="Affondi alternati" serie="3" ripetizioni="10" recupero="45" note="Per gamba"/>
        <Esercizio ordine="3" codice="EVO-0255" nome="Crunch a terra" serie="3" ripetizioni="20" recupero="30"/>
        <Esercizio ordine="4" codice="EVO-0258" nome="Russian twist" serie="3" ripetizioni="16" recupero="30"/>
        <Esercizio ordine="5" codice="EVO-0312" nome="Vogatore" serie="1" ripetizioni="8 min" recupero="0"/>
      </Seduta>
    </Scheda>
    <Scheda codice="SCH-0163" nome="FORZA 2GG - Avanzato" obiettivo="Forza" livello="Avanzato" settimane="10" creata="2026-11-18">
      <Seduta nome="FORZA A - Squat e panca" durata="80" ordine="1">
        <Esercizio ordine="1" codice="EVO-0010" nome="Squat bilanciere" serie="5" ripetizioni="5" recupero="180" note="RPE 8, ultima serie a cedimento tecnico"/>
        <Esercizio ordine="2" codice="EVO-0031" nome="Panca piana bilanciere" serie="5" ripetizioni="5" recupero="180"/>
        <Esercizio ordine="3" codice="EVO-0055" nome="Rematore bilanciere" serie="4" ripetizioni="6" recupero="120"/>
        <Esercizio ordine="4" codice="EVO-0130" nome="Dip alle parallele" serie="3" ripetizioni="8" recupero="120"/>
        <Esercizio ordine="5" codice="EVO-0250" nome="Plank" serie="3" ripetizioni="45''" recupero="60"/>
      </Seduta>
      <Seduta nome="FORZA B - Stacco e military" durata="80" ordine="2">
        <Esercizio ordine="1" codice="EVO-0020" nome="Stacco da terra" serie="5" ripetizioni="3" recupero="210" note="Cintura dalla terza serie"/>
        <Esercizio ordine="2" codice="EVO-0082" nome="Military press" serie="5" ripetizioni="5" recupero="150"/>
        <Esercizio ordine="3" codice="EVO-0052" nome="Trazioni alla sbarra" serie="4" ripetizioni="5" recupero="150" note="Zavorrate +10 kg"/>
        <Esercizio ordine="4" codice="EVO-0017" nome="Hip thrust bilanciere" serie="3" ripetizioni="8" recupero="120"/>
        <Esercizio ordine="5" codice="EVO-0260" nome="Farmer walk" serie="3" ripetizioni="30 m" recupero="90"/>
      </Seduta>
    </Scheda>
  </Schede>
</EvolutionFit>
)XML");
}

}  // namespace testsupport
