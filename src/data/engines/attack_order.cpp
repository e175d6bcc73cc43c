#include "data/engines/attack_order.h"

namespace {

constexpr KeyedText kTexts[] = {
    {"tip.opener",
     {"Abrindo, você ataca sem referência e com menos tempo para estudar: chegue com a base já estudada e "
      "use "
      "o exército em que tem mais confiança.",
      "As the opener you attack with no reference and less time to scout: come in with the base already "
      "studied and use the army you trust most.",
      "Abriendo, atacas sin referencia y con menos tiempo para estudiar: llega con la base ya estudiada y "
      "usa "
      "el ejército en el que más confías."}},
    {"tip.closer",
     {"Fechando, a base costuma ser a mais difícil: use o tempo a mais para planejar o ataque e treine esse "
      "tipo de base em amistosos.",
      "As the closer you usually get the hardest base: use the extra time to plan the attack and practice "
      "that kind of base in friendlies.",
      "Cerrando, la base suele ser la más difícil: usa el tiempo extra para planear el ataque y entrena ese "
      "tipo de base en amistosos."}},
    {"tip.middle",
     {"No meio, a pressão é garantir o resultado: prefira o plano mais seguro, que garanta ao menos 2★ com "
      "destruição alta.",
      "In the middle the pressure is to secure the result: go for the safest plan, one that guarantees at "
      "least 2★ with high destruction.",
      "En el medio la presión es asegurar el resultado: prefiere el plan más seguro, que garantice al menos "
      "2★ con destrucción alta."}},
};

consteval TextTriple tx(std::string_view key)
{
    return text_fill::lookup(kTexts, key);
}

} // namespace

QString AttackOrder::tipForRole(OrderRole role)
{
    switch (role) {
    case OrderRole::opener:
        return text_fill::fill(tx("tip.opener"));
    case OrderRole::closer:
        return text_fill::fill(tx("tip.closer"));
    case OrderRole::middle:
        break;
    }
    return text_fill::fill(tx("tip.middle"));
}

std::span<const KeyedText> AttackOrder::texts()
{
    return kTexts;
}
