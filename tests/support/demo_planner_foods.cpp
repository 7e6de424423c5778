/*
 * Builds the demo's list of planner foods and can store it as a user's custom foods. A
 * hand-written table holds each food once, with its values per 100 g as bought; the food's kind
 * selects the ways of cooking, and each way becomes an entry of its own with recalculated values.
 * The kind also selects the planner category. Nothing is random or read from the clock, so the
 * same table gives the same foods, ids and order on each call. Seeding turns that list into one
 * JSON string and writes it to the preferences under the user's key.
 */
#include "support/demo_planner_foods.h"

#include "core/prefs.h"
#include "screens/nutritionist/nutritionist_planner_models.h"
#include "screens/nutritionist/nutritionist_planner_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace fake {

namespace {

// How a kind of food is listed: as bought, and once per way of cooking it.
enum class Kind { cereal, plain, meat, fish, vegetable, legume, fruit, dairy, fat, other };

// One row of the table below, which becomes between one and five listed foods. The rows are filled
// by position, so the order of these fields is the order of the columns; swapping two of the four
// numbers would still compile and quietly mix up the values.
struct BaseFood {
    // UTF-8 text, used as the start of the listed name; a cooking suffix is joined straight on to
    // it.
    const char* name;
    const char* emoji;
    // Decides two things at once: the ways of cooking and the planner category. "Patate" are a
    // vegetable here, so they are listed steamed and grilled as well, in the category of the
    // vegetables.
    Kind kind;
    // The energy is a figure of its own, not worked out from the other three, so a corrected
    // protein or fat value needs its kcal corrected by hand.
    double kcal, protein, carbs, fat;  // per 100 g as bought (raw, dry)
    int unitGrams;                      // one piece, 100 when it is weighed
};

// A way of cooking: the weight after it (scale > 1 loses water, < 1 takes
// it up; the values per 100 g change inversely) and the oil it adds.
struct Cooking {
    // Starts with a space, as nothing is put between name and suffix: "Salmone" and " al forno"
    // give "Salmone al forno". An empty suffix leaves the name as it is.
    const char* suffix;
    // Can be read as the grams bought that go into one gram cooked. At 1.30, 100 g of grilled meat
    // were 130 g raw, so the 23 g of protein of "Petto di pollo" become 29.9; at 0.40, 100 g of
    // cooked pasta hold only 40 g of dry pasta.
    double scale;
    // Counted on the cooked weight, so it is added after scaling and not multiplied by the scale.
    double oil;  // grams of olive oil per 100 g cooked
};

// For kinds without ways of cooking, and for the ready-made pulse food that demoPlannerFoods()
// treats apart.
const Cooking kAsBought[] = {{"", 1.0, 0}};
// "Spaghetti" are listed with 359 kcal dry and, under the cooked weight, with 359 * 0.40 = 143.6,
// rounded to 144.
const Cooking kCereal[] = {{"", 1.0, 0}, {" (peso cotto)", 0.40, 0}};
// Water loss and oil work together: "Petto di pollo in padella" has 110 * 1.20 + 4 * 9 = 168 kcal
// and 1.2 * 1.20 + 4 = 5.44 g of fat, listed as 5.4.
const Cooking kMeat[] = {{"", 1.0, 0}, {" alla piastra", 1.30, 0}, {" al forno", 1.25, 2}, {" in padella", 1.20, 4}, {" in umido", 1.05, 3}};
// "Salmone al forno" comes to 185 * 1.20 + 2 * 9 = 240 kcal, with 12 * 1.20 + 2 = 16.4 g of fat.
const Cooking kFish[] = {{"", 1.0, 0}, {" al vapore", 1.15, 0}, {" al forno", 1.20, 2}, {" alla griglia", 1.25, 0}, {" in umido", 1.05, 3}};
// In the pan the weight stays the same and only the oil counts, which matters much for such light
// foods: "Zucchine" go from 17 to 17 + 36 = 53 kcal. Steaming, at 0.97, thins the values slightly.
const Cooking kVegetable[] = {{"", 1.0, 0}, {" al vapore", 0.97, 0}, {" alla griglia", 1.15, 0}, {" in padella", 1.0, 4}, {" al forno", 1.20, 3}};
// No entry has an empty suffix, so a pulse is never listed under its bare name. "Ceci" gives three
// foods: 334 kcal dry, 334 * 0.35 = 117 cooked and 334 * 0.33 = 110 from the tin.
const Cooking kLegume[] = {{" (secchi)", 1.0, 0}, {" (peso cotto)", 0.35, 0}, {" in scatola, sgocciolati", 0.33, 0}};

// Read by the number of the kind, so its order must follow the enum: fish is the fourth kind and
// finds category 1, the same as meat. A kind added to the enum needs an entry at the same place
// here, or the lookup runs past the end. The highest index is 8, so foodCategories() must have at
// least nine entries.
const int kCategory[] = {0, 0, 1, 1, 4, 2, 5, 3, 6, 8};  // per Kind, into foodCategories()

// clang-format off
const BaseFood kBaseFoods[] = {
    // Cereals, weighed dry.
    {"Spaghetti", "🍝", Kind::cereal, 359, 12.5, 71, 1.5, 100},
    {"Penne rigate", "🍝", Kind::cereal, 357, 12, 71, 1.6, 100},
    {"Fusilli integrali", "🍝", Kind::cereal, 340, 13, 64, 2.5, 100},
    {"Linguine", "🍝", Kind::cereal, 358, 12.5, 71, 1.5, 100},
    {"Tagliatelle all'uovo", "🍝", Kind::cereal, 380, 14, 67, 4.5, 100},
    {"Orecchiette", "🍝", Kind::cereal, 352, 11.5, 72, 1.4, 100},
    {"Pasta di lenticchie rosse", "🍝", Kind::cereal, 335, 24, 50, 2, 100},
    {"Pasta di ceci", "🍝", Kind::cereal, 345, 21, 53, 5, 100},
    {"Riso Carnaroli", "🍚", Kind::cereal, 352, 7, 79, 0.6, 100},
    {"Riso Arborio", "🍚", Kind::cereal, 350, 6.7, 80, 0.5, 100},
    {"Riso basmati", "🍚", Kind::cereal, 350, 8, 78, 0.9, 100},
    {"Riso Venere", "🍚", Kind::cereal, 345, 7.5, 72, 2.8, 100},
    {"Riso parboiled", "🍚", Kind::cereal, 355, 7.4, 79, 0.6, 100},
    {"Farro perlato", "🌾", Kind::cereal, 335, 15, 67, 2.5, 100},
    {"Orzo decorticato", "🌾", Kind::cereal, 320, 10, 66, 1.5, 100},
    {"Grano saraceno", "🌾", Kind::cereal, 343, 13, 71, 3.4, 100},
    {"Miglio decorticato", "🌾", Kind::cereal, 356, 11, 73, 4.2, 100},
    {"Couscous", "🌾", Kind::cereal, 360, 13, 73, 1, 100},
    {"Bulgur", "🌾", Kind::cereal, 342, 12, 69, 1.3, 100},
    {"Polenta (farina di mais)", "🌽", Kind::cereal, 362, 8.7, 79, 2.7, 100},
    {"Gnocchi di patate", "🥔", Kind::cereal, 150, 3.5, 33, 0.3, 100},
    // Breads and what is eaten as it is.
    {"Pane casereccio", "🍞", Kind::plain, 270, 8.5, 55, 1.2, 50},
    {"Pane di segale", "🍞", Kind::plain, 240, 8, 46, 1.7, 50},
    {"Pane di Altamura", "🍞", Kind::plain, 265, 9, 54, 1, 50},
    {"Piadina romagnola", "🫓", Kind::plain, 320, 8, 50, 10, 100},
    {"Fette biscottate integrali", "🍞", Kind::plain, 390, 13, 66, 6.5, 10},
    {"Grissini torinesi", "🥖", Kind::plain, 420, 12, 70, 9, 6},
    {"Crackers integrali", "🍘", Kind::plain, 430, 10.5, 66, 12, 25},
    {"Gallette di riso", "🍘", Kind::plain, 380, 8, 80, 3, 8},
    {"Taralli all'olio", "🥨", Kind::plain, 470, 9.5, 64, 19, 10},
    {"Muesli senza zuccheri", "🥣", Kind::plain, 365, 10, 62, 6.5, 100},
    {"Patate", "🥔", Kind::vegetable, 77, 2, 17, 0.1, 150},
    {"Patate dolci", "🍠", Kind::vegetable, 86, 1.6, 20, 0.1, 150},
    // Meat, weighed raw.
    {"Petto di pollo", "🍗", Kind::meat, 110, 23, 0, 1.2, 100},
    {"Sovracoscia di pollo", "🍗", Kind::meat, 160, 18.5, 0, 9.5, 100},
    {"Fesa di tacchino", "🦃", Kind::meat, 107, 24, 0, 1.2, 100},
    {"Lonza di maiale", "🥩", Kind::meat, 145, 21, 0, 6.5, 100},
    {"Filetto di maiale", "🥩", Kind::meat, 120, 21.5, 0, 3.5, 100},
    {"Fesa di vitello", "🥩", Kind::meat, 110, 21, 0, 2.7, 100},
    {"Girello di manzo", "🥩", Kind::meat, 115, 22, 0, 3, 100},
    {"Filetto di manzo", "🥩", Kind::meat, 130, 21, 0, 5, 100},
    {"Macinato magro di manzo", "🥩", Kind::meat, 140, 20.5, 0, 6.5, 100},
    {"Bistecca di cavallo", "🥩", Kind::meat, 105, 21.5, 0.5, 2, 100},
    {"Coniglio", "🐇", Kind::meat, 120, 21, 0, 4, 100},
    {"Agnello (cosciotto)", "🍖", Kind::meat, 160, 20, 0, 9, 100},
    {"Faraona", "🍗", Kind::meat, 135, 23, 0, 4.5, 100},
    {"Petto d'anatra", "🦆", Kind::meat, 135, 19.5, 0, 6, 100},
    {"Salsiccia di pollo", "🌭", Kind::meat, 170, 16, 1, 11, 100},
    {"Hamburger di scottona", "🍔", Kind::meat, 200, 19, 0, 14, 100},
    {"Fegato di vitello", "🥩", Kind::meat, 135, 20, 4, 4, 100},
    {"Spezzatino di vitellone", "🍖", Kind::meat, 125, 21, 0, 4.5, 100},
    {"Polpette di tacchino", "🧆", Kind::meat, 150, 18, 5, 6.5, 30},
    {"Straccetti di pollo", "🍗", Kind::meat, 112, 23, 0, 1.5, 100},
    // Fish, weighed raw and cleaned.
    {"Salmone", "🐟", Kind::fish, 185, 18.5, 0, 12, 100},
    {"Merluzzo", "🐟", Kind::fish, 72, 17, 0, 0.3, 100},
    {"Orata", "🐟", Kind::fish, 120, 20, 0, 4, 100},
    {"Branzino", "🐟", Kind::fish, 100, 19, 0, 2.5, 100},
    {"Trota salmonata", "🐟", Kind::fish, 125, 19.5, 0, 5, 100},
    {"Pesce spada", "🐟", Kind::fish, 110, 19, 0, 4, 100},
    {"Tonno fresco", "🐟", Kind::fish, 130, 23, 0, 4, 100},
    {"Sgombro", "🐟", Kind::fish, 170, 18.5, 0, 11, 100},
    {"Alici", "🐟", Kind::fish, 96, 16.5, 1.5, 2.6, 100},
    {"Sardine", "🐟", Kind::fish, 130, 20.5, 0, 5, 100},
    {"Platessa", "🐟", Kind::fish, 80, 16.5, 0, 1.5, 100},
    {"Nasello", "🐟", Kind::fish, 70, 17, 0, 0.3, 100},
    {"Sogliola", "🐟", Kind::fish, 83, 17, 0, 1.4, 100},
    {"Rana pescatrice", "🐟", Kind::fish, 66, 14.5, 0, 0.8, 100},
    {"Gamberi", "🦐", Kind::fish, 75, 16.5, 0.5, 0.7, 100},
    {"Calamari", "🦑", Kind::fish, 70, 12.5, 0.7, 1.7, 100},
    {"Polpo", "🐙", Kind::fish, 57, 10.5, 1.4, 1, 100},
    {"Seppie", "🦑", Kind::fish, 72, 14, 0.7, 1.5, 100},
    {"Cozze (sgusciate)", "🦪", Kind::fish, 84, 11.5, 3.4, 2.7, 100},
    {"Vongole (sgusciate)", "🦪", Kind::fish, 72, 10.2, 2.2, 2.5, 100},
    // Vegetables, weighed raw and cleaned.
    {"Zucchine", "🥒", Kind::vegetable, 17, 1.3, 1.8, 0.1, 100},
    {"Melanzane", "🍆", Kind::vegetable, 20, 1.1, 2.6, 0.4, 100},
    {"Peperoni rossi", "🫑", Kind::vegetable, 26, 0.9, 4.2, 0.3, 150},
    {"Peperoni gialli", "🫑", Kind::vegetable, 27, 1, 4.6, 0.2, 150},
    {"Pomodori ramati", "🍅", Kind::vegetable, 19, 1, 3, 0.2, 120},
    {"Pomodorini datterini", "🍅", Kind::vegetable, 21, 1.1, 3.5, 0.3, 15},
    {"Carote", "🥕", Kind::vegetable, 35, 1.1, 7.6, 0.2, 80},
    {"Finocchi", "🌿", Kind::vegetable, 15, 1.2, 1, 0, 200},
    {"Broccoli", "🥦", Kind::vegetable, 27, 3, 3.1, 0.4, 100},
    {"Cavolfiore", "🥦", Kind::vegetable, 25, 3.2, 2.7, 0.2, 100},
    {"Cavolo nero", "🥬", Kind::vegetable, 30, 3, 3.5, 0.6, 100},
    {"Cavolini di Bruxelles", "🥬", Kind::vegetable, 43, 3.4, 5, 0.3, 100},
    {"Cime di rapa", "🥬", Kind::vegetable, 22, 2.9, 2, 0.3, 100},
    {"Spinaci", "🥬", Kind::vegetable, 23, 3, 1.5, 0.7, 100},
    {"Bietole", "🥬", Kind::vegetable, 19, 1.3, 2.8, 0.1, 100},
    {"Scarola", "🥬", Kind::vegetable, 16, 1.3, 1.6, 0.2, 100},
    {"Radicchio rosso", "🥬", Kind::vegetable, 23, 1.4, 3.5, 0.1, 100},
    {"Carciofi", "🌿", Kind::vegetable, 33, 2.7, 2.5, 0.2, 120},
    {"Asparagi", "🌿", Kind::vegetable, 29, 3.6, 3.3, 0.2, 20},
    {"Fagiolini", "🫛", Kind::vegetable, 25, 2.1, 2.4, 0.1, 100},
    {"Piselli freschi", "🫛", Kind::vegetable, 70, 5.5, 6.5, 0.6, 100},
    {"Zucca", "🎃", Kind::vegetable, 26, 1.1, 3.5, 0.1, 100},
    {"Funghi champignon", "🍄", Kind::vegetable, 22, 3.6, 1, 0.3, 100},
    {"Funghi porcini", "🍄", Kind::vegetable, 26, 3.9, 1, 0.7, 100},
    {"Porri", "🧅", Kind::vegetable, 29, 2.1, 5.2, 0.1, 100},
    {"Cipolle dorate", "🧅", Kind::vegetable, 28, 1, 5.7, 0.1, 100},
    {"Cipolle rosse di Tropea", "🧅", Kind::vegetable, 30, 1, 6.2, 0.1, 100},
    {"Sedano", "🌿", Kind::vegetable, 20, 2.3, 2.4, 0.2, 100},
    {"Cetrioli", "🥒", Kind::vegetable, 14, 0.7, 1.8, 0.5, 150},
    {"Barbabietole", "🥗", Kind::vegetable, 40, 1.6, 8, 0.1, 100},
    {"Cavolo cappuccio", "🥬", Kind::vegetable, 25, 1.3, 4.5, 0.1, 100},
    {"Verza", "🥬", Kind::vegetable, 27, 2.1, 3.5, 0.3, 100},
    {"Friarielli", "🥬", Kind::vegetable, 25, 2.8, 2.2, 0.3, 100},
    {"Lattuga romana", "🥬", Kind::vegetable, 17, 1.2, 2.3, 0.3, 100},
    // Pulses, weighed dry.
    {"Ceci", "🫘", Kind::legume, 334, 21, 47, 6.3, 100},
    {"Lenticchie", "🫘", Kind::legume, 325, 23, 51, 2.5, 100},
    {"Lenticchie rosse decorticate", "🫘", Kind::legume, 330, 24, 53, 1.5, 100},
    {"Fagioli borlotti", "🫘", Kind::legume, 335, 23, 48, 2, 100},
    {"Fagioli cannellini", "🫘", Kind::legume, 330, 23, 47, 1.6, 100},
    {"Fagioli neri", "🫘", Kind::legume, 340, 21.5, 52, 1.4, 100},
    {"Piselli secchi", "🫛", Kind::legume, 305, 22, 48, 2, 100},
    {"Fave secche decorticate", "🫘", Kind::legume, 340, 27, 55, 3, 100},
    {"Cicerchie", "🫘", Kind::legume, 340, 25.5, 54, 2.5, 100},
    {"Lupini", "🫘", Kind::legume, 370, 36, 40, 9.5, 100},
    {"Soia gialla", "🫘", Kind::legume, 410, 37, 23, 19, 100},
    {"Azuki", "🫘", Kind::legume, 330, 20, 50, 0.5, 100},
    // Fruit, weighed without peel and stone.
    {"Mela Golden", "🍏", Kind::fruit, 53, 0.3, 13.5, 0.1, 150},
    {"Mela Annurca", "🍎", Kind::fruit, 50, 0.3, 12.5, 0.1, 120},
    {"Pera Abate", "🍐", Kind::fruit, 56, 0.3, 13, 0.1, 170},
    {"Banana", "🍌", Kind::fruit, 89, 1.1, 21, 0.3, 120},
    {"Arancia tarocco", "🍊", Kind::fruit, 45, 0.8, 10, 0.2, 180},
    {"Mandarini", "🍊", Kind::fruit, 53, 0.8, 12.5, 0.3, 70},
    {"Clementine", "🍊", Kind::fruit, 47, 0.9, 11, 0.2, 70},
    {"Pompelmo rosa", "🍊", Kind::fruit, 32, 0.6, 7.5, 0.1, 250},
    {"Kiwi", "🥝", Kind::fruit, 61, 1.1, 14.5, 0.5, 80},
    {"Fragole", "🍓", Kind::fruit, 32, 0.7, 7.7, 0.3, 15},
    {"Mirtilli", "🫐", Kind::fruit, 57, 0.7, 14.5, 0.3, 100},
    {"Lamponi", "🍇", Kind::fruit, 52, 1.2, 12, 0.6, 100},
    {"Uva bianca", "🍇", Kind::fruit, 67, 0.6, 17, 0.2, 100},
    {"Ciliegie", "🍒", Kind::fruit, 50, 1, 12, 0.3, 8},
    {"Albicocche", "🍑", Kind::fruit, 48, 1.4, 11, 0.4, 40},
    {"Pesche gialle", "🍑", Kind::fruit, 39, 0.9, 9.5, 0.3, 150},
    {"Pesche noci", "🍑", Kind::fruit, 44, 1.1, 10.5, 0.3, 140},
    {"Susine", "🍑", Kind::fruit, 46, 0.7, 11.4, 0.3, 50},
    {"Fichi", "🫐", Kind::fruit, 74, 0.8, 19, 0.3, 50},
    {"Cachi", "🍅", Kind::fruit, 70, 0.6, 18.5, 0.2, 200},
    {"Melone retato", "🍈", Kind::fruit, 34, 0.8, 8, 0.2, 200},
    {"Anguria", "🍉", Kind::fruit, 30, 0.6, 7.5, 0.2, 300},
    {"Ananas", "🍍", Kind::fruit, 50, 0.5, 13, 0.1, 150},
    {"Mango", "🥭", Kind::fruit, 60, 0.8, 15, 0.4, 200},
    {"Melograno (chicchi)", "🍎", Kind::fruit, 83, 1.7, 18.7, 1.2, 100},
    {"Fichi d'India", "🌵", Kind::fruit, 41, 0.7, 9.6, 0.5, 90},
    {"Datteri secchi", "🌴", Kind::fruit, 282, 2.5, 75, 0.4, 8},
    {"Prugne secche", "🍇", Kind::fruit, 240, 2.2, 64, 0.4, 8},
    {"Albicocche secche", "🍑", Kind::fruit, 241, 3.4, 63, 0.5, 8},
    {"Uvetta sultanina", "🍇", Kind::fruit, 299, 3.1, 79, 0.5, 100},
    // Milk, yoghurt, cheese and eggs.
    {"Latte parzialmente scremato", "🥛", Kind::dairy, 46, 3.3, 4.9, 1.6, 100},
    {"Latte intero", "🥛", Kind::dairy, 64, 3.2, 4.8, 3.6, 100},
    {"Latte senza lattosio", "🥛", Kind::dairy, 40, 3.3, 4.8, 1.5, 100},
    {"Kefir", "🥛", Kind::dairy, 52, 3.4, 4.3, 2.1, 100},
    {"Yogurt greco 0%", "🥣", Kind::dairy, 57, 10, 4, 0, 170},
    {"Yogurt greco 2%", "🥣", Kind::dairy, 73, 9.5, 3.5, 2, 170},
    {"Yogurt bianco intero", "🥣", Kind::dairy, 66, 3.8, 4.7, 3.5, 125},
    {"Skyr", "🥣", Kind::dairy, 62, 11, 4, 0.2, 150},
    {"Ricotta vaccina", "🧀", Kind::dairy, 138, 9, 3.5, 10, 100},
    {"Ricotta di pecora", "🧀", Kind::dairy, 157, 9.5, 4, 11.5, 100},
    {"Fiocchi di latte", "🧀", Kind::dairy, 98, 12, 2.5, 4.3, 100},
    {"Mozzarella fior di latte", "🧀", Kind::dairy, 250, 18, 1, 19.5, 125},
    {"Mozzarella di bufala", "🧀", Kind::dairy, 288, 17, 0.5, 24, 125},
    {"Burrata", "🧀", Kind::dairy, 330, 15, 1.5, 30, 100},
    {"Stracchino", "🧀", Kind::dairy, 300, 18.5, 0, 25, 100},
    {"Crescenza light", "🧀", Kind::dairy, 160, 17, 2, 9.5, 100},
    {"Parmigiano Reggiano", "🧀", Kind::dairy, 392, 33, 0, 28.4, 10},
    {"Grana Padano", "🧀", Kind::dairy, 398, 33, 0, 29, 10},
    {"Pecorino romano", "🧀", Kind::dairy, 387, 28, 0, 31, 10},
    {"Asiago fresco", "🧀", Kind::dairy, 360, 27, 0, 28, 30},
    {"Provolone dolce", "🧀", Kind::dairy, 350, 26, 0, 27, 30},
    {"Scamorza affumicata", "🧀", Kind::dairy, 334, 25, 1, 25, 30},
    {"Feta", "🧀", Kind::dairy, 264, 14, 4, 21, 30},
    {"Uova di gallina", "🥚", Kind::dairy, 143, 12.5, 0.7, 9.5, 60},
    {"Albume d'uovo", "🥚", Kind::dairy, 48, 11, 0.7, 0.2, 30},
    // Cured meats and ready protein.
    {"Bresaola della Valtellina", "🥓", Kind::other, 151, 32, 0.4, 2.6, 100},
    {"Prosciutto crudo di Parma", "🥓", Kind::other, 268, 26, 0, 18, 100},
    {"Prosciutto cotto", "🥓", Kind::other, 132, 19, 1, 6, 100},
    {"Speck dell'Alto Adige", "🥓", Kind::other, 300, 28, 0.5, 20, 100},
    {"Fesa di tacchino arrosto", "🦃", Kind::other, 105, 20, 1.5, 2, 100},
    {"Tonno al naturale", "🐟", Kind::other, 103, 25, 0, 0.4, 80},
    {"Tonno sott'olio sgocciolato", "🐟", Kind::other, 190, 25, 0, 10, 80},
    {"Salmone affumicato", "🐟", Kind::other, 147, 25, 0, 4.5, 100},
    {"Tofu naturale", "🧈", Kind::legume, 145, 15, 2, 8.5, 100},
    {"Tempeh", "🧈", Kind::other, 193, 19, 9, 11, 100},
    {"Seitan", "🥩", Kind::other, 120, 21, 4, 1.9, 100},
    {"Burger di legumi", "🍔", Kind::other, 190, 9, 20, 8, 100},
    // Oils, nuts and seeds.
    {"Olio extravergine d'oliva", "🫒", Kind::fat, 899, 0, 0, 99.9, 10},
    {"Olive taggiasche", "🫒", Kind::fat, 145, 1, 1, 15, 5},
    {"Avocado", "🥑", Kind::fat, 160, 2, 2, 15, 150},
    {"Mandorle", "🌰", Kind::fat, 603, 22, 4.6, 55, 30},
    {"Noci", "🌰", Kind::fat, 689, 14.5, 5, 68, 30},
    {"Nocciole", "🌰", Kind::fat, 655, 13.8, 6, 64, 30},
    {"Pistacchi", "🥜", Kind::fat, 608, 18, 8, 56, 30},
    {"Anacardi", "🥜", Kind::fat, 598, 18, 26, 48, 30},
    {"Arachidi tostate", "🥜", Kind::fat, 598, 29, 8.5, 50, 30},
    {"Pinoli", "🌰", Kind::fat, 595, 31.9, 4, 50.3, 10},
    {"Semi di zucca", "🌱", Kind::fat, 559, 30, 10.7, 49, 10},
    {"Semi di lino", "🌱", Kind::fat, 534, 18, 1.6, 42, 10},
    {"Semi di chia", "🌱", Kind::fat, 450, 17, 12, 31, 10},
    {"Burro di arachidi", "🥜", Kind::fat, 588, 25, 12, 50, 15},
    {"Crema di mandorle", "🌰", Kind::fat, 614, 21, 6, 56, 15},
    // Everything else.
    {"Miele millefiori", "🍯", Kind::other, 304, 0.6, 80, 0, 10},
    {"Marmellata di albicocche", "🍑", Kind::other, 222, 0.5, 58, 0, 20},
    {"Cioccolato fondente 70%", "🍫", Kind::other, 545, 7.8, 33, 42, 10},
    {"Cornetto semplice", "🥐", Kind::other, 410, 7.5, 45, 22, 50},
    {"Biscotti secchi", "🍪", Kind::other, 416, 6.6, 84, 7.9, 8},
    {"Passata di pomodoro", "🍅", Kind::other, 36, 1.6, 6, 0.2, 100},
    {"Pesto alla genovese", "🌿", Kind::other, 520, 5, 4, 53, 30},
    {"Hummus di ceci", "🫘", Kind::other, 240, 7, 14, 17, 30},
    {"Brodo vegetale", "🥣", Kind::other, 5, 0.2, 0.8, 0.1, 250},
    {"Minestrone di verdure", "🥣", Kind::other, 45, 2, 7, 0.8, 300},
    {"Pizza margherita", "🍕", Kind::other, 270, 11, 36, 9, 300},
    {"Lasagne alla bolognese", "🍝", Kind::other, 170, 9, 15, 8.5, 300},
    {"Risotto alla milanese", "🍚", Kind::other, 160, 3.5, 24, 5.5, 300},
    {"Gelato fiordilatte", "🍨", Kind::other, 200, 4, 24, 10, 100},
};
// clang-format on

const Cooking* cookingsOf(Kind kind, int& count) {
    // Hands back a pointer to one of the constant tables above and its length through count. The
    // tables live as long as the program, so the caller may keep the pointer and must not free it.
    switch (kind) {
    // Length and pointer have to name the same table in each case, as the caller loops by the
    // count alone.
    case Kind::cereal: count = int(std::size(kCereal)); return kCereal;
    case Kind::meat: count = int(std::size(kMeat)); return kMeat;
    case Kind::fish: count = int(std::size(kFish)); return kFish;
    case Kind::vegetable: count = int(std::size(kVegetable)); return kVegetable;
    case Kind::legume: count = int(std::size(kLegume)); return kLegume;
    // Breads, fruit, dairy, fats and the rest end here, and so would a new kind without a case: it
    // is listed once, as bought.
    default: count = int(std::size(kAsBought)); return kAsBought;
    }
}

// Halves go away from zero, as std::round does: 5.44 becomes 5.4 and 5.45 would, but for binary
// fractions, become 5.5.
double oneDecimal(double v) { return std::round(v * 10) / 10; }

}  // namespace

// Built anew on each call, and the caller owns the list. It touches neither the preferences nor
// any shared state, so it can be called without seeding anything.
QList<nutri_plan::FoodItem> demoPlannerFoods() {
    QList<nutri_plan::FoodItem> out;
    // Ids like the form's own ("custom_" and the moment of creation), one second apart.
    qint64 created = 1767225600000LL;  // 1 January 2026
    // The order of the table sets both the order of the list and the ids. A row put in the middle,
    // or a new way of cooking, moves the ids of all the foods after it, and anything that had
    // stored one of those ids would then point to another food; a row added at the end leaves the
    // earlier ids alone.
    for (const BaseFood& base : kBaseFoods) {
        int count = 0;
        // Sets count to at least 1, so each row yields at least one food.
        const Cooking* cookings = cookingsOf(base.kind, count);
        // Tofu is a pulse food bought ready: listed as it is.
        if (base.kind == Kind::legume && base.kcal < 200) count = 1, cookings = kAsBought;
        // For a pulse below 200 kcal this runs once, over the as-bought table. "Tofu naturale", at
        // 145, is the one such row now, the next lowest pulse having 305; without that exception
        // it would be listed as "(secchi)". Another pulse added below 200 kcal would be treated
        // the same way.
        for (int i = 0; i < count; ++i) {
            const Cooking& c = cookings[i];
            nutri_plan::FoodItem f;
            // The counter is raised before it is used, so no two foods share an id. "Spaghetti"
            // get custom_1767225601000, their cooked entry custom_1767225602000, and "Penne
            // rigate" go on with custom_1767225603000.
            f.id = QStringLiteral("custom_%1").arg(created += 1000);
            f.name = QString::fromUtf8(base.name) + QString::fromUtf8(c.suffix);
            f.emoji = QString::fromUtf8(base.emoji);
            // The values follow the weight (lost water concentrates them), the oil adds its fat.
            f.protein = oneDecimal(base.protein * c.scale);
            // Oil brings no carbohydrates, so only the weight counts here: dry "Spaghetti" with 71
            // g have 71 * 0.40 = 28.4 g cooked.
            f.carbs = oneDecimal(base.carbs * c.scale);
            // The sum is rounded once, at the end, so the oil isn't added to a value already
            // rounded.
            f.fat = oneDecimal(base.fat * c.scale + c.oil);
            // Each gram of oil counts as 9 kcal. The energy starts from the table's own figure and
            // not from the rounded values above, so their rounding doesn't carry over: "Merluzzo
            // in umido" has 72 * 1.05 + 3 * 9 = 102.6, listed as 103.
            f.kcal = std::round(base.kcal * c.scale + c.oil * 9);
            // Not scaled with the cooking: "Patate" count 150 g a piece in each of their five
            // entries.
            f.gramsPerUnit = base.unitGrams;
            // Goes with the key used when seeding, which is that of the custom foods.
            f.isCustom = true;
            // The same for each way of cooking a food, as it depends on the kind alone. at() needs
            // an index inside the list, so shortening foodCategories() affects this line.
            f.category = nutri_plan::foodCategories().at(kCategory[int(base.kind)]);
            out.append(f);
        }
    }
    return out;
}

// Writes the whole list as one value, so whatever stood under this user's key before, foods added
// by hand included, is replaced and not merged. Seeding twice leaves the same list, without
// doubles.
void seedDemoPlannerFoods(core::Prefs& prefs, const QString& userId) {
    QJsonArray list;
    // Each food goes through its own toJson(), and the array keeps the order of the table.
    for (const nutri_plan::FoodItem& f : demoPlannerFoods()) list.append(f.toJson());
    // The key is made from the user's id, so the id must be that of the account whose planner is
    // to show the foods. toJson() gives UTF-8 bytes, and the names hold accents and emoji, which
    // is why they are read back with fromUtf8 before being stored as a string.
    prefs.setString(nutri_plan::scopedKey(nutri_plan::kCustomFoodsKey, userId),
                    QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

}  // namespace fake
