/*
 * Turns a literal table of dishes into Recipe values once, then answers searches over them. On
 * first use recipes() copies each row into Qt strings and derives two things from it: a
 * lower-cased search text and the flags that dietFlags() reads from the tags and ingredient words.
 * dietFilters() holds the named tests, and filteredRecipes() resolves the chosen labels to those
 * tests and runs them, with the text query, over the list. Both lists are function-local statics
 * that do not change once built, so results can be plain pointers into the recipe list. No set-up
 * call is needed.
 */
#include "models/diet_recipes.h"

#include <QRegularExpression>

namespace diet_recipes {

namespace {

// One table row, filled by position with nested braces. It has to stay a plain aggregate: the
// three lists only refer to arrays the compiler creates, and brace-initialising the aggregate
// gives those arrays the row's own lifetime. With a constructor taking the lists, the row could be
// left pointing at arrays that are already gone.
struct RecipeRow {
    const char16_t* name;
    const char16_t* emoji;
    // All five are ints, so two swapped numbers still compile. The first row's 280, 18, 28, 10, 5
    // reads as 280 kcal, 18 protein, 28 carbs, 10 fat and 5 minutes.
    int kcal, protein, carbs, fat, minutes;
    // Tags are compared whole and case-sensitively by dietFlags() and the filters, so a different
    // spelling in a row drops that dish from the filter without any error.
    std::initializer_list<const char16_t*> tags;
    // The wording counts, not just the meaning: these lines feed both the search text and the
    // lactose and gluten rules, so rephrasing one can change which filters the dish passes.
    std::initializer_list<const char16_t*> ingredients;
    // Steps are for display and take no part in search or flags. The lentil curry mentions "riso
    // basmati" only in its last step, so the query "basmati" does not find it.
    std::initializer_list<const char16_t*> steps;
};

// Copies each null-terminated UTF-16 literal into a QString of its own, keeping the order, so the
// resulting list no longer depends on the table. An empty list gives an empty QStringList.
QStringList recipeTexts(std::initializer_list<const char16_t*> texts) {
    QStringList out;
    out.reserve(qsizetype(texts.size()));
    for (const char16_t* t : texts) out << QString::fromUtf16(t);
    return out;
}

}  // namespace

// Vegan and vegetarian come from the tags alone, lactose and gluten from the ingredient words
// alone. The two word rules work by exclusion: first the harmless phrases are cut out of a copy of
// the text, then whatever remains is searched for a telling word. Ingredients that hold no listed
// word therefore count as free of both, and so does an empty list. The patterns are static because
// recipes() calls this for every row, and compiling them each time would be wasted work.
DietFlags dietFlags(const QStringList& tags, const QStringList& ingredients) {
    // Covers "latte vegetale" and "latte di" followed by one of five plants. Plain "latte", or
    // "latte parzialmente scremato", is not matched and so stays in the text for the dairy search.
    static const QRegularExpression plantMilk(QStringLiteral("latte\\s+(vegetale|di\\s+(avena|mandorla|cocco|soia|riso))"));
    // Words between \b marks must stand alone; the others also match inside a longer word. "feta"
    // can go without the marks here because "fetta" and "fette", common in ingredient lines, have
    // a double t and do not contain it.
    static const QRegularExpression dairy(
        QStringLiteral("\\byogurt\\b|\\blatte\\b|formaggio|parmigiano|ricotta|mozzarella|feta|\\bpanna\\b|\\bburro\\b"));
    // Only the flours named here are cut out. "farina di avena" is not among them, so the banana
    // pancakes keep the word "farina" and are not flagged gluten-free.
    static const QRegularExpression freeFlour(QStringLiteral("farina\\s+di\\s+(mais|riso|grano\\s+saraceno|ceci|cocco)"));
    // "tortilla" has no \b marks, so the plural "tortillas" matches too, and \s* lets "cous cous"
    // match with or without the space. A new cereal word belongs in this list; a harmless phrase
    // that contains a listed word has to be removed before the match instead.
    static const QRegularExpression cereal(QStringLiteral(
        "\\bpasta\\b|\\bpane\\b|\\bpita\\b|\\bfarina\\b|tortilla|fiocchi\\s+di\\s+avena|salsa\\s+di\\s+soia|biscotti|cracker|cous\\s*cous|bulgur|orzo"));
    DietFlags f;
    f.vegan = tags.contains(QStringLiteral("Vegano"));
    // Vegan implies vegetarian, so a row tagged only "Vegano" still passes the vegetarian filter.
    f.vegetarian = f.vegan || tags.contains(QStringLiteral("Vegetariano"));
    // The patterns are written in lower case and match case-sensitively, hence toLower(). The bar
    // between lines stops a phrase from forming across two ingredients: a line ending in "latte"
    // followed by one starting with "vegetale" does not read as plant milk, since \s+ cannot cross
    // the bar.
    const QString text = ingredients.join(QStringLiteral(" | ")).toLower();
    // Each rule cuts from its own copy, so what the milk rule removes cannot affect the grain
    // rule.
    QString milk = text;
    // This must run before the dairy match, or the "latte" in a plant milk would count as dairy.
    // For the porridge, "250ml latte vegetale (avena o mandorla)" loses "latte vegetale", no dairy
    // word is left, and lactoseFree is true. For the overnight oats, "latte parzialmente scremato"
    // survives and the flag is false.
    milk.remove(plantMilk);
    f.lactoseFree = !dairy.match(milk).hasMatch();
    QString grain = text;
    // Both removals have to come before the cereal match, because "tortilla" and "farina" are
    // cereal words by themselves. In "100g farina di riso" the whole phrase goes and nothing is
    // left to match.
    grain.remove(QStringLiteral("tortilla di mais"));
    grain.remove(freeFlour);
    // One remaining cereal word is enough to clear the flag: the porridge's "fiocchi di avena"
    // makes it false although its milk passed the lactose rule.
    f.glutenFree = !cereal.match(grain).hasMatch();
    return f;
}

// Builds the list on the first call and returns the same object from then on; C++ guarantees that
// this initialisation runs once even when threads race for it. filteredRecipes() hands out
// pointers to these elements, so the list must stay const and must not be rebuilt or reordered
// while the program runs.
const QList<Recipe>& recipes() {
    static const QList<Recipe> list = [] {
        // The order of the rows is the order in which results are shown, as nothing sorts them
        // later. Adding a dish takes one new row; its search text and flags follow from the loop
        // below.
        static const RecipeRow rows[] = {
            {u"Yogurt greco con miele e mandorle", u"🍯", 280, 18, 28, 10, 5, {u"Dolce", u"Proteico", u"Vegetariano"}, {u"200g yogurt greco 0%", u"1 cucchiaio di miele", u"15g mandorle a lamelle", u"Frutti di bosco freschi (facoltativi)"}, {u"Versa lo yogurt greco in una ciotola.", u"Aggiungi un cucchiaio di miele e mescola.", u"Cospargi con mandorle a lamelle e, se vuoi, frutti di bosco."}},
            {u"Pancakes proteici alla banana", u"🥞", 380, 28, 42, 9, 15, {u"Dolce", u"Proteico"}, {u"1 banana matura", u"2 albumi", u"40g farina di avena", u"20g proteine in polvere", u"1 cucchiaino di lievito per dolci"}, {u"Schiaccia la banana e sbattila con gli albumi.", u"Unisci farina di avena, proteine e lievito.", u"Cuoci piccoli pancake in padella antiaderente 2 min per lato."}},
            {u"Porridge avena e frutti di bosco", u"🫐", 350, 12, 55, 8, 10, {u"Dolce", u"Vegano", u"Vegetariano"}, {u"50g fiocchi di avena", u"250ml latte vegetale (avena o mandorla)", u"1 cucchiaino di sciroppo d'acero", u"50g frutti di bosco", u"1 cucchiaino di semi di chia"}, {u"In un pentolino scalda il latte fino a sfiorare il bollore.", u"Unisci l'avena e cuoci 5 min mescolando.", u"Spegni, aggiungi sciroppo d'acero e semi di chia.", u"Versa in una ciotola e copri con i frutti di bosco."}},
            {u"Insalata di pollo, avocado e pomodorini", u"🥗", 420, 35, 12, 24, 20, {u"Salato", u"Proteico", u"Low carb"}, {u"150g petto di pollo", u"1/2 avocado", u"150g pomodorini", u"Insalata mista", u"1 cucchiaio di olio EVO, limone"}, {u"Cuoci il pollo alla piastra e taglialo a striscioline.", u"Taglia avocado e pomodorini.", u"Unisci tutto all'insalata e condisci con olio e limone."}},
            {u"Pasta integrale al pesto e pollo", u"🍝", 580, 38, 65, 18, 25, {u"Salato", u"Proteico"}, {u"80g pasta integrale", u"120g petto di pollo", u"20g pesto alla genovese", u"10g parmigiano grattugiato"}, {u"Cuoci la pasta in acqua salata.", u"Rosola il pollo a cubetti in padella.", u"Scola la pasta e condiscila con pesto, pollo e parmigiano."}},
            {u"Bowl di quinoa, ceci e verdure", u"🥣", 480, 18, 62, 14, 30, {u"Salato", u"Vegano", u"Vegetariano"}, {u"70g quinoa", u"120g ceci lessati", u"1 zucchina", u"1/2 peperone", u"Olio EVO, limone, prezzemolo"}, {u"Sciacqua la quinoa e cuocila 15 min.", u"Salta zucchina e peperone a cubetti in padella.", u"Componi la bowl con quinoa, ceci e verdure; condisci."}},
            {u"Salmone al forno con asparagi", u"🐟", 460, 38, 8, 28, 25, {u"Salato", u"Proteico", u"Low carb", u"Prevalenza Pesce"}, {u"180g filetto di salmone", u"200g asparagi", u"Olio EVO, limone, sale e pepe"}, {u"Accendi il forno a 200°C.", u"Disponi salmone e asparagi su una teglia con olio e sale.", u"Cuoci 15 min e servi con una spruzzata di limone."}},
            {u"Tonno, fagioli e cipolla rossa", u"🥫", 380, 32, 28, 14, 10, {u"Salato", u"Proteico", u"Prevalenza Pesce"}, {u"1 scatoletta di tonno al naturale", u"150g fagioli cannellini lessati", u"1/2 cipolla rossa", u"Olio EVO, aceto, sale"}, {u"Sgocciola tonno e fagioli.", u"Affetta finemente la cipolla rossa.", u"Unisci tutto e condisci con olio, aceto e sale."}},
            {u"Curry di lenticchie e spinaci", u"🍛", 440, 22, 58, 12, 35, {u"Speziato", u"Vegano", u"Vegetariano", u"Salato"}, {u"120g lenticchie rosse decorticate", u"200g spinaci freschi", u"200ml latte di cocco", u"1 cipolla", u"1 cucchiaino curry in polvere", u"1 cucchiaino curcuma, sale"}, {u"Soffriggi la cipolla tritata in una pentola con un filo d'olio.", u"Aggiungi curry e curcuma, tosta 30 sec.", u"Versa lenticchie, latte di cocco e 200ml acqua. Cuoci 20 min.", u"Aggiungi gli spinaci, mescola e cuoci altri 3-4 min.", u"Servi con riso basmati."}},
            {u"Tacos di gamberi al peperoncino", u"🌮", 510, 30, 48, 18, 25, {u"Piccante", u"Salato", u"Prevalenza Pesce"}, {u"180g gamberi sgusciati", u"3 tortillas di mais", u"1/2 avocado", u"Cavolo cappuccio a julienne", u"1 lime", u"Peperoncino, paprika, aglio in polvere"}, {u"Marina i gamberi 5 min con paprika, peperoncino, aglio, succo di lime.", u"Cuocili in padella rovente 2-3 min per lato.", u"Scalda le tortillas in padella asciutta.", u"Componi i tacos: cavolo, gamberi, avocado a fette, gocce di lime."}},
            {u"Pollo arrabbiato con riso basmati", u"🍗", 540, 38, 60, 14, 30, {u"Piccante", u"Speziato", u"Salato", u"Proteico"}, {u"150g petto di pollo", u"70g riso basmati", u"200g passata di pomodoro", u"1 peperoncino, 1 spicchio d'aglio"}, {u"Cuoci il riso basmati.", u"Rosola aglio e peperoncino, aggiungi il pollo a cubetti.", u"Versa la passata e cuoci 10 min; servi con il riso."}},
            {u"Frittata di albumi con verdure", u"🍳", 240, 26, 8, 11, 15, {u"Salato", u"Proteico", u"Low carb", u"Vegetariano"}, {u"200g albumi", u"1 zucchina", u"1/2 peperone", u"10g parmigiano grattugiato"}, {u"Taglia le verdure a dadini e saltale in padella.", u"Versa gli albumi sbattuti con il parmigiano.", u"Cuoci a fuoco dolce con il coperchio 6-8 min."}},
            {u"Hummus, verdure crude e pita", u"🥫", 320, 12, 42, 12, 5, {u"Salato", u"Vegano", u"Vegetariano"}, {u"80g hummus di ceci", u"1 pita integrale", u"Carote e cetrioli a bastoncini"}, {u"Scalda la pita in padella.", u"Taglia le verdure a bastoncini.", u"Servi con l'hummus."}},
            {u"Tofu saltato con broccoli e zenzero", u"🥦", 360, 24, 22, 18, 20, {u"Speziato", u"Salato", u"Vegano", u"Vegetariano", u"Proteico"}, {u"150g tofu compatto", u"200g broccoli", u"1 cucchiaio di salsa di soia", u"Zenzero fresco grattugiato"}, {u"Taglia il tofu a cubetti e rosolalo.", u"Aggiungi i broccoli sbollentati e lo zenzero.", u"Sfuma con la salsa di soia e salta 2 min."}},
            {u"Branzino al cartoccio con limone", u"🐟", 320, 36, 4, 16, 30, {u"Salato", u"Proteico", u"Low carb", u"Prevalenza Pesce"}, {u"1 branzino (300g)", u"1 limone", u"Pomodorini, olive, prezzemolo"}, {u"Accendi il forno a 180°C.", u"Chiudi il branzino nella carta forno con limone, pomodorini e olive.", u"Cuoci 25 min e servi con prezzemolo."}},
            {u"Overnight oats con banana e cacao", u"🥣", 360, 14, 60, 8, 5, {u"Dolce", u"Vegetariano"}, {u"50g fiocchi d'avena", u"150ml latte parzialmente scremato", u"1/2 banana", u"1 cucchiaino di cacao amaro"}, {u"Mescola avena, latte e cacao in un barattolo.", u"Lascia in frigo tutta la notte.", u"Al mattino aggiungi la banana a rondelle."}},
            {u"Toast integrale con burro d'arachidi e banana", u"🍞", 380, 14, 48, 14, 5, {u"Dolce", u"Vegetariano"}, {u"2 fette di pane integrale", u"20g burro d'arachidi", u"1 banana", u"Cannella in polvere"}, {u"Tosta le fette di pane.", u"Spalma il burro d'arachidi su entrambe le fette.", u"Disponi rondelle di banana sopra e cospargi di cannella."}},
            {u"Smoothie bowl ai frutti di bosco", u"🍓", 320, 12, 55, 6, 7, {u"Dolce", u"Vegetariano"}, {u"150g yogurt greco", u"100g frutti di bosco surgelati", u"1/2 banana", u"10g semi di chia"}, {u"Frulla yogurt, frutti di bosco e banana.", u"Versa in una ciotola e decora con i semi di chia."}},
            {u"Ricotta al miele con noci", u"🍯", 290, 16, 18, 16, 3, {u"Dolce", u"Vegetariano", u"Proteico"}, {u"150g ricotta", u"1 cucchiaino di miele", u"15g noci"}, {u"Versa la ricotta in una ciotola.", u"Aggiungi il miele e le noci spezzettate."}},
            {u"Crepes proteiche alla nutella", u"🥞", 410, 32, 38, 14, 12, {u"Dolce", u"Proteico"}, {u"3 albumi", u"20g fiocchi d'avena frullati", u"15g crema di nocciole", u"Cannella in polvere"}, {u"Frulla albumi, avena e cannella.", u"Cuoci le crepes in padella antiaderente.", u"Farcisci con la crema di nocciole."}},
            {u"Uova strapazzate con avocado", u"🍳", 340, 20, 8, 26, 8, {u"Salato", u"Proteico", u"Low carb", u"Vegetariano"}, {u"2 uova", u"1/2 avocado", u"1 fetta pane integrale tostato (facoltativa)", u"Sale, pepe"}, {u"Sbatti le uova con sale e pepe.", u"Strapazzale in padella a fuoco basso.", u"Servi con avocado a fette e, se vuoi, il pane tostato."}},
            {u"Bagel salmone affumicato e formaggio spalmabile", u"🥯", 470, 28, 50, 16, 5, {u"Salato", u"Proteico", u"Prevalenza Pesce"}, {u"1 bagel ai cereali", u"60g salmone affumicato", u"30g formaggio spalmabile light", u"Erba cipollina"}, {u"Taglia e tosta il bagel.", u"Spalma il formaggio e aggiungi il salmone.", u"Completa con erba cipollina."}},
            {u"Avocado toast con uovo poché", u"🥑", 390, 18, 32, 22, 12, {u"Salato", u"Vegetariano"}, {u"2 fette di pane di segale", u"1/2 avocado", u"1 uovo", u"Sale, pepe, peperoncino"}, {u"Tosta il pane e schiaccia l'avocado sopra.", u"Cuoci l'uovo in camicia 3 min in acqua che sobbolle.", u"Adagialo sul toast e condisci."}},
            {u"Skyr con frutti rossi", u"🍞", 130, 16, 14, 0, 2, {u"Dolce", u"Proteico", u"Vegetariano"}, {u"150g skyr", u"80g frutti rossi"}, {u"Versa lo skyr in una ciotola.", u"Aggiungi i frutti rossi."}},
            {u"Bresaola e grissini", u"🧁", 220, 22, 22, 4, 2, {u"Salato", u"Proteico"}, {u"50g bresaola", u"4 grissini", u"Rucola e limone"}, {u"Disponi la bresaola su un piatto con la rucola.", u"Condisci con limone e servi con i grissini."}},
            {u"Mela e mandorle", u"🍎", 200, 5, 28, 9, 1, {u"Dolce", u"Vegano", u"Vegetariano"}, {u"1 mela", u"15g mandorle"}, {u"Lava e taglia la mela a spicchi.", u"Servila con le mandorle."}},
            {u"Frullato proteico al cioccolato", u"🥛", 260, 30, 24, 4, 3, {u"Dolce", u"Proteico", u"Vegetariano"}, {u"250ml latte scremato", u"25g proteine whey al cioccolato", u"1 cucchiaino di cacao amaro", u"Ghiaccio"}, {u"Versa tutto nel frullatore.", u"Frulla 30 sec e servi subito."}},
            {u"Hummus di ceci con carote", u"🥕", 230, 9, 26, 11, 5, {u"Salato", u"Vegano", u"Vegetariano"}, {u"100g hummus di ceci", u"2 carote"}, {u"Pela le carote e tagliale a bastoncini.", u"Servile con l'hummus."}},
            {u"Wrap di pollo e verdure", u"🌯", 480, 32, 48, 14, 15, {u"Salato", u"Proteico"}, {u"1 wrap integrale", u"120g pollo grigliato", u"Lattuga e pomodoro", u"20g formaggio spalmabile"}, {u"Scalda il wrap in padella.", u"Spalma il formaggio, aggiungi pollo e verdure.", u"Arrotola e taglia a metà."}},
            {u"Insalata di farro, ceci e feta", u"🥗", 480, 18, 60, 16, 25, {u"Salato", u"Vegetariano"}, {u"70g farro", u"100g ceci lessati", u"40g feta", u"Pomodorini, cetriolo, olio EVO"}, {u"Cuoci il farro 25 min e lascialo intiepidire.", u"Taglia pomodorini, cetriolo e feta.", u"Unisci tutto con i ceci e condisci."}},
            {u"Riso venere con gamberetti e zucchine", u"🍚", 460, 26, 60, 8, 30, {u"Salato", u"Prevalenza Pesce"}, {u"70g riso venere", u"150g gamberetti", u"1 zucchina", u"Olio EVO, aglio, prezzemolo"}, {u"Cuoci il riso venere 18 min.", u"Salta zucchina e gamberetti con aglio e olio.", u"Unisci al riso e completa con prezzemolo."}},
            {u"Insalata greca classica", u"🥗", 360, 12, 22, 24, 10, {u"Salato", u"Vegetariano", u"Low carb"}, {u"80g feta", u"Pomodori, cetriolo, cipolla rossa", u"Olive nere", u"Olio EVO, origano"}, {u"Taglia le verdure a pezzi.", u"Aggiungi feta a cubetti e olive.", u"Condisci con olio e origano."}},
            {u"Pasta al tonno e olive", u"🍝", 540, 28, 70, 14, 15, {u"Salato", u"Proteico", u"Prevalenza Pesce"}, {u"90g pasta di semola", u"1 scatoletta di tonno", u"Olive nere", u"150g passata di pomodoro"}, {u"Cuoci la pasta.", u"Scalda la passata con olive e tonno sgocciolato.", u"Condisci la pasta con il sugo."}},
            {u"Risotto ai funghi porcini", u"🍚", 510, 12, 78, 14, 30, {u"Salato", u"Vegetariano"}, {u"80g riso carnaroli", u"150g funghi porcini", u"Brodo vegetale", u"15g parmigiano", u"10g burro"}, {u"Trifola i funghi in padella.", u"Tosta il riso e bagnalo con il brodo poco alla volta.", u"Unisci i funghi a metà cottura.", u"Manteca con burro e parmigiano."}},
            {u"Pollo al curry con riso basmati", u"🍛", 580, 38, 65, 18, 30, {u"Salato", u"Speziato", u"Proteico"}, {u"150g petto di pollo", u"70g riso basmati", u"100ml latte di cocco", u"1 cucchiaino di curry"}, {u"Cuoci il riso basmati.", u"Rosola il pollo a cubetti con il curry.", u"Versa il latte di cocco e cuoci 10 min."}},
            {u"Lasagna alla bolognese (porzione)", u"🍝", 580, 28, 50, 28, 60, {u"Salato", u"Proteico"}, {u"3 sfoglie di lasagna", u"100g ragù di carne", u"Besciamella", u"20g parmigiano"}, {u"Alterna sfoglie, ragù e besciamella in una pirofila.", u"Copri con il parmigiano.", u"Cuoci in forno a 180°C per 35 min."}},
            {u"Polpette di tacchino al forno", u"🍝", 420, 38, 24, 18, 40, {u"Salato", u"Proteico"}, {u"150g macinato di tacchino", u"1 uovo", u"20g parmigiano", u"Prezzemolo, sale"}, {u"Impasta il macinato con uovo, parmigiano e prezzemolo.", u"Forma le polpette.", u"Cuoci in forno a 200°C per 20 min."}},
            {u"Vellutata di zucca e zenzero", u"🍛", 220, 6, 32, 8, 30, {u"Salato", u"Vegano", u"Vegetariano"}, {u"400g zucca", u"1 patata", u"Zenzero fresco", u"Brodo vegetale"}, {u"Taglia zucca e patata a cubetti.", u"Cuocile nel brodo 20 min con lo zenzero.", u"Frulla fino a ottenere una crema."}},
            {u"Insalatona di tonno, fagioli e mais", u"🥗", 380, 32, 32, 12, 8, {u"Salato", u"Proteico", u"Prevalenza Pesce"}, {u"1 scatoletta di tonno", u"100g fagioli borlotti", u"50g mais", u"Insalata, olio EVO"}, {u"Sgocciola tonno, fagioli e mais.", u"Unisci all'insalata e condisci con olio."}},
            {u"Frittata di zucchine al forno", u"🍳", 290, 22, 8, 18, 30, {u"Salato", u"Vegetariano", u"Low carb", u"Proteico"}, {u"3 uova", u"2 zucchine", u"20g parmigiano grattugiato", u"Sale, pepe"}, {u"Grattugia le zucchine e strizzale.", u"Sbatti le uova con parmigiano, sale e pepe.", u"Unisci le zucchine e cuoci in forno a 180°C per 25 min."}},
            {u"Pollo grigliato con insalata mista", u"🍗", 320, 36, 8, 14, 15, {u"Salato", u"Proteico", u"Low carb"}, {u"150g petto di pollo", u"Insalata mista", u"Pomodorini", u"Olio EVO, limone"}, {u"Griglia il pollo 5 min per lato.", u"Taglialo a fette e servilo sull'insalata condita."}},
            {u"Bistecca di manzo con patate al rosmarino", u"🥩", 620, 42, 38, 30, 35, {u"Salato", u"Proteico"}, {u"180g bistecca di manzo", u"200g patate", u"Rosmarino, olio EVO, sale"}, {u"Cuoci le patate a spicchi in forno con rosmarino 30 min.", u"Scotta la bistecca in padella rovente 3 min per lato.", u"Lasciala riposare 2 min e servi."}},
            {u"Salmone teriyaki con riso", u"🍣", 550, 36, 60, 18, 25, {u"Salato", u"Proteico", u"Prevalenza Pesce"}, {u"150g filetto di salmone", u"70g riso basmati", u"2 cucchiai di salsa teriyaki", u"Semi di sesamo"}, {u"Cuoci il riso.", u"Rosola il salmone e glassalo con la salsa teriyaki.", u"Servi sul riso con i semi di sesamo."}},
            {u"Cous cous di verdure e ceci", u"🍛", 480, 16, 72, 12, 25, {u"Salato", u"Vegano", u"Vegetariano"}, {u"70g cous cous", u"100g ceci lessati", u"Zucchine, carote, peperoni"}, {u"Reidrata il cous cous in acqua bollente 5 min.", u"Salta le verdure a dadini in padella.", u"Unisci cous cous, verdure e ceci."}},
            {u"Hamburger di legumi con patate dolci", u"🍔", 510, 18, 70, 16, 35, {u"Salato", u"Vegano", u"Vegetariano"}, {u"1 burger di lenticchie", u"200g patate dolci", u"Insalata, olio EVO"}, {u"Cuoci le patate dolci a spicchi in forno 25 min.", u"Scotta il burger in padella 4 min per lato.", u"Servi con l'insalata."}},
            {u"Buddha bowl quinoa, edamame e tofu", u"🥣", 510, 26, 56, 18, 25, {u"Salato", u"Vegano", u"Vegetariano", u"Proteico"}, {u"60g quinoa", u"80g edamame", u"100g tofu", u"1 cucchiaio di salsa di soia"}, {u"Cuoci la quinoa 15 min.", u"Rosola il tofu a cubetti e aggiungi gli edamame.", u"Componi la bowl e condisci con la salsa di soia."}},
            {u"Pasta integrale con pomodoro e basilico", u"🍝", 460, 14, 80, 8, 15, {u"Salato", u"Vegano", u"Vegetariano"}, {u"90g pasta integrale", u"200g passata di pomodoro", u"Basilico fresco, olio EVO"}, {u"Cuoci la pasta.", u"Scalda la passata con un filo d'olio.", u"Condisci la pasta e completa con il basilico."}},
            {u"Insalata di lenticchie e rucola", u"🥗", 320, 18, 40, 8, 5, {u"Salato", u"Vegano", u"Vegetariano", u"Proteico"}, {u"150g lenticchie lessate", u"Rucola", u"Pomodorini", u"Olio EVO, limone"}, {u"Sciacqua le lenticchie.", u"Uniscile a rucola e pomodorini.", u"Condisci con olio e limone."}},
            {u"Wok di tempeh e verdure miste", u"🥦", 420, 28, 28, 22, 20, {u"Salato", u"Vegano", u"Vegetariano", u"Proteico", u"Speziato"}, {u"120g tempeh", u"Verdure miste", u"1 cucchiaio di salsa di soia", u"Zenzero fresco"}, {u"Taglia il tempeh a listarelle e rosolalo.", u"Aggiungi le verdure e lo zenzero e salta 5 min.", u"Sfuma con la salsa di soia."}},
            {u"Spaghetti alle vongole", u"🍝", 480, 22, 70, 10, 25, {u"Salato", u"Prevalenza Pesce"}, {u"90g spaghetti", u"500g vongole", u"Aglio, prezzemolo, olio EVO", u"Peperoncino"}, {u"Fai aprire le vongole in padella con aglio e olio.", u"Cuoci gli spaghetti al dente.", u"Saltali con le vongole e il prezzemolo."}},
            {u"Orata in crosta di sale", u"🐟", 340, 38, 0, 18, 35, {u"Salato", u"Proteico", u"Low carb", u"Prevalenza Pesce"}, {u"1 orata (350g)", u"1kg sale grosso", u"Limone, erbe aromatiche"}, {u"Accendi il forno a 200°C.", u"Copri l'orata con il sale grosso in una teglia.", u"Cuoci 30 min, rompi la crosta e servi con limone."}},
            {u"Polpo e patate", u"🐙", 380, 32, 38, 10, 60, {u"Salato", u"Proteico", u"Prevalenza Pesce"}, {u"250g polpo", u"200g patate", u"Prezzemolo, olio EVO, limone"}, {u"Lessa il polpo 45 min.", u"Lessa le patate e tagliale a cubetti.", u"Unisci polpo a pezzi e patate; condisci."}},
        };
        QList<Recipe> out;
        // The size comes from the table itself, so it needs no change when rows are added or
        // removed.
        out.reserve(int(std::size(rows)));
        for (const RecipeRow& r : rows) {
            Recipe recipe;
            recipe.name = QString::fromUtf16(r.name);
            recipe.emoji = QString::fromUtf16(r.emoji);
            recipe.kcal = r.kcal;
            recipe.protein = r.protein;
            recipe.carbs = r.carbs;
            recipe.fat = r.fat;
            recipe.minutes = r.minutes;
            recipe.tags = recipeTexts(r.tags);
            recipe.ingredients = recipeTexts(r.ingredients);
            recipe.steps = recipeTexts(r.steps);
            // Needs the name and ingredients set above. The bar keeps a query from matching across
            // the end of the name and the first ingredient. The ingredient lines are joined by a
            // plain space, so a query can run from one into the next: "matura 2 albumi" finds the
            // banana pancakes, whose lines are "1 banana matura" and "2 albumi".
            recipe.searchText = recipe.name.toLower() + QStringLiteral(" | ") + recipe.ingredients.join(QLatin1Char(' ')).toLower();
            // Has to follow the tags and ingredients: computed on empty lists, the flags would say
            // lactose-free and gluten-free for every dish. Storing them here also means that a
            // search runs none of the patterns.
            recipe.flags = dietFlags(recipe.tags, recipe.ingredients);
            out.append(recipe);
        }
        return out;
    }();
    return list;
}

// Pairs each label with a test, in a fixed order, built once on first use. The list must stay
// unchanged after that, because filteredRecipes() keeps pointers to its elements while it works.
const QList<DietFilter>& dietFilters() {
    static const QList<DietFilter> filters = [] {
        // Makes a test that looks for one tag in the recipe and ignores the flags.
        const auto tagged = [](const QString& tag) {
            // The tag is captured by value because the test outlives this call; a reference would
            // dangle as soon as the temporary string passed in is gone.
            return [tag](const Recipe& r, const DietFlags&) { return r.tags.contains(tag); };
        };
        // The first four tests go by tag, not by the numbers: the Greek salad has 22 carbs and
        // passes "Low carb" through its tag, while the skyr has 14, lacks the tag and fails. The
        // next four read the precomputed flags. The last one compares minutes and includes the
        // limit, so a 15-minute dish passes and a 20-minute one does not.
        return QList<DietFilter>{
            {QStringLiteral("Dolce"), tagged(QStringLiteral("Dolce"))},
            {QStringLiteral("Salato"), tagged(QStringLiteral("Salato"))},
            {QStringLiteral("Proteico"), tagged(QStringLiteral("Proteico"))},
            {QStringLiteral("Low carb"), tagged(QStringLiteral("Low carb"))},
            {QStringLiteral("Vegano"), [](const Recipe&, const DietFlags& f) { return f.vegan; }},
            {QStringLiteral("Vegetariano"), [](const Recipe&, const DietFlags& f) { return f.vegetarian; }},
            {QStringLiteral("Senza lattosio"), [](const Recipe&, const DietFlags& f) { return f.lactoseFree; }},
            {QStringLiteral("Senza glutine"), [](const Recipe&, const DietFlags& f) { return f.glutenFree; }},
            {QString::fromUtf16(u"Veloce \u226415 min"), [](const Recipe& r, const DietFlags&) { return r.minutes <= 15; }},
        };
    }();
    return filters;
}

// Resolves the labels first, then walks the recipes once and keeps those that pass the query and
// each test. For " Tofu " with "Vegano" the query becomes "tofu" and two dishes remain, the tofu
// with broccoli and the Buddha bowl. Adding the 15-minute filter leaves none, as they take 20 and
// 25 minutes. The pointers lead into the static list: the caller does not own them and must not
// delete them.
QList<const Recipe*> filteredRecipes(const QString& query, bool includeRecipes, const QStringList& activeFilters) {
    QList<const Recipe*> out;
    if (!includeRecipes) return out;
    // Lower-cased to match searchText, which is stored that way. The query is one substring rather
    // than a set of words: "pollo riso" finds nothing, even though some dishes contain both words.
    const QString q = query.trimmed().toLower();
    // Looking the labels up once here avoids repeating the search for every recipe. With no active
    // filter the list stays empty and each recipe passes this part. A label given twice only
    // repeats the same test.
    QList<const DietFilter*> tests;
    for (const QString& label : activeFilters) {
        const DietFilter* found = nullptr;
        // Labels must match exactly, including the "≤" sign in the last one. The loop has no early
        // exit, so if two filters ever shared a label, the later one would win.
        for (const DietFilter& f : dietFilters())
            if (f.label == label) found = &f;
        // Nothing has been appended yet, so this returns an empty list. It also applies to words
        // that are tags but not filter labels, such as "Speziato".
        if (!found) return out;  // a filter no recipe can pass
        tests.append(found);
    }
    // Iterating by const reference matters: &r must be the address of the element in the static
    // list, not of a loop copy that ends with each pass.
    for (const Recipe& r : recipes()) {
        // A query that was blank or only spaces is empty by now and lets every recipe through to
        // the tests.
        if (!q.isEmpty() && !r.searchText.contains(q)) continue;
        bool pass = true;
        for (const DietFilter* f : tests) {
            // Filters combine with "and", so the first failure settles the matter and the rest are
            // skipped.
            if (!f->test(r, r.flags)) {
                pass = false;
                break;
            }
        }
        // Appending during the walk keeps the results in table order.
        if (pass) out.append(&r);
    }
    return out;
}

}  // namespace diet_recipes
