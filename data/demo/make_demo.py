#!/usr/bin/env python3
"""Writes the demo content of the three bases as SQL: costing.sql, products.sql, recipes.sql.

The SQL files beside this script are its output and are what the build reads; edit the tables
below and run the script again (python3 make_demo.py) instead of editing the SQL by hand.
All names are invented for the demo.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, '..', 'schema')

# Units of measure: Koef turns a price per unit into a price per gram, the unit of recipe masses
# (a piece is taken as 50 g, an egg; a litre as 1000 g).
UNITS = [(1, 'г', 1), (2, 'кг', 0.001), (3, 'л', 0.001), (4, 'шт', 0.02)]
G, KG, L, PCS = 1, 2, 3, 4

SALE_POINTS = ['Столовая главного корпуса', 'Буфет административного здания',
               'Летнее кафе']

SUPPLIERS = [
    ('Оптовый склад бакалеи', 'основной поставщик'),
    ('Овощная база №3', 'овощи, зелень, ягоды'),
    ('Мясной цех подсобного хозяйства', 'мясо, птица, рыба'),
    ('Молочная ферма подсобного хозяйства', 'молочная продукция, яйцо'),
]
S_MAIN, S_VEG, S_MEAT, S_MILK = 1, 2, 3, 4

# Monthly retention percents (January..December) of the seasonal products.
SEASON = {
    'potato': [70, 70, 65, 65, 65, 65, 75, 80, 80, 80, 75, 75],
    'carrot': [75, 75, 75, 75, 75, 75, 75, 75, 80, 80, 80, 80],
    'beet':   [75, 75, 75, 75, 75, 75, 75, 75, 80, 80, 80, 80],
    'celery': [66, 66, 64, 64, 64, 64, 68, 70, 70, 70, 68, 68],
}

# Products. Composition per 100 g of the edible part:
# protein, fat, mono- and disaccharides, starch, fibre, water, ash, organic acids,
# Na, K, Ca, Mg, P, Fe (mg), vitamin A, beta-carotene, B1, B2, PP, C (mg), energy (kcal),
# cholesterol (mg).
# kind: 'veg' (vegetable protein and fat), 'meat', 'fish', 'milk' (animal).
P = {}
PRODUCTS = []


def product(code, key, short, full, unit, supplier, price, nac, kind, comp, out=100,
            variants=(), season=None):
    PRODUCTS.append(dict(code=code, key=key, short=short, full=full, unit=unit,
                         supplier=supplier, price=price, nac=nac, kind=kind, comp=comp,
                         out=out, variants=variants, season=season))
    P[key] = PRODUCTS[-1]


product(1, 'potato', 'Картофель', 'Картофель продовольственный', KG, S_VEG, 45, 0, 'veg',
        [2.0, 0.4, 1.3, 15.0, 1.0, 78.6, 1.1, 0.2, 5, 568, 10, 23, 58, 0.9, 0, 0.02, 0.12, 0.05,
         1.2, 20, 77, 0], out=75, season='potato')
product(2, 'carrot', 'Морковь', 'Морковь столовая', KG, S_VEG, 55, 0, 'veg',
        [1.3, 0.1, 6.5, 0.2, 1.2, 88.0, 1.0, 0.3, 21, 200, 27, 38, 55, 0.7, 0, 12.0, 0.06, 0.07,
         1.0, 5, 33, 0], out=80, season='carrot')
product(3, 'beet', 'Свёкла', 'Свёкла столовая', KG, S_VEG, 50, 0, 'veg',
        [1.5, 0.1, 8.7, 0.1, 0.9, 86.5, 1.0, 0.1, 46, 288, 37, 22, 43, 1.4, 0, 0.01, 0.02, 0.04,
         0.2, 10, 42, 0], out=80, season='beet')
product(4, 'onion', 'Лук репч.', 'Лук репчатый', KG, S_VEG, 40, 0, 'veg',
        [1.4, 0.2, 8.1, 0.1, 0.7, 86.0, 1.0, 0.2, 4, 175, 31, 14, 58, 0.8, 0, 0, 0.05, 0.02, 0.5,
         10, 41, 0], out=84, variants=[('очистка', 84)])
product(5, 'cabbage', 'Капуста б/к', 'Капуста белокочанная', KG, S_VEG, 35, 0, 'veg',
        [1.8, 0.1, 4.6, 0.1, 1.0, 90.4, 0.7, 0.3, 13, 300, 48, 16, 31, 0.6, 0, 0.02, 0.03, 0.04,
         0.7, 45, 27, 0], out=80, variants=[('зачистка и удаление кочерыжки', 80),
                                          ('зачистка', 90)])
product(6, 'celery', 'Сельдерей (к.)', 'Сельдерей корневой', KG, S_VEG, 180, 0, 'veg',
        [1.3, 0.3, 5.5, 0.0, 1.2, 88.0, 1.0, 0.1, 100, 390, 43, 20, 115, 0.7, 0, 0.01, 0.03,
         0.06, 0.9, 8, 32, 0], out=68, season='celery')
product(7, 'garlic', 'Чеснок', 'Чеснок свежий', KG, S_VEG, 300, 0, 'veg',
        [6.5, 0.5, 3.9, 26.0, 1.5, 60.0, 1.5, 0.1, 17, 260, 180, 30, 100, 1.5, 0, 0, 0.08, 0.08,
         2.8, 10, 149, 0], out=78, variants=[('очистка', 78)])
product(8, 'tomato', 'Томат. пюре', 'Томатное пюре 12%', KG, S_MAIN, 250, 5, 'veg',
        [3.6, 0.0, 11.6, 0.2, 0.8, 81.0, 2.0, 0.9, 20, 875, 20, 50, 68, 2.0, 0, 1.2, 0.1, 0.12,
         1.5, 25, 65, 0])
product(9, 'beef', 'Говядина', 'Говядина 1 категории', KG, S_MEAT, 620, 0, 'meat',
        [18.6, 16.0, 0, 0, 0, 64.5, 0.9, 0, 65, 325, 9, 21, 188, 2.7, 0, 0, 0.06, 0.15, 4.7, 0,
         218, 80], out=74, variants=[('обвалка и жиловка', 74), ('котлетное мясо', 71)])
product(10, 'pork', 'Свинина', 'Свинина мясная', KG, S_MEAT, 480, 0, 'meat',
        [14.3, 33.3, 0, 0, 0, 51.5, 0.9, 0, 47, 285, 7, 27, 178, 1.9, 0, 0, 0.52, 0.14, 2.6, 0,
         357, 70], out=78, variants=[('обвалка и жиловка', 78)])
product(11, 'chicken', 'Куры', 'Куры потрошёные 1 категории', KG, S_MEAT, 260, 0, 'meat',
        [18.2, 18.4, 0, 0, 0, 61.9, 0.9, 0, 70, 194, 16, 18, 165, 1.6, 0.07, 0, 0.07, 0.15, 7.7,
         1.8, 238, 80], out=68, variants=[('разделка тушки', 68), ('филе', 45)])
product(12, 'pollock', 'Минтай (филе)', 'Минтай, филе мороженое', KG, S_MEAT, 390, 0, 'fish',
        [15.9, 0.9, 0, 0, 0, 81.9, 1.3, 0, 40, 420, 40, 55, 240, 0.8, 0.01, 0, 0.11, 0.11, 1.2,
         0.5, 72, 50], out=95, variants=[('размораживание', 95)])
product(13, 'milk', 'Молоко', 'Молоко коровье 3,2%', L, S_MILK, 85, 0, 'milk',
        [2.9, 3.2, 4.7, 0, 0, 88.5, 0.7, 0, 50, 146, 120, 14, 90, 0.1, 0.02, 0.01, 0.04, 0.15,
         0.1, 1.3, 58, 10])
product(14, 'butter', 'Масло сл.', 'Масло сливочное 72,5%', KG, S_MILK, 950, 0, 'milk',
        [0.8, 72.5, 1.3, 0, 0, 25.0, 0.1, 0, 15, 15, 24, 0.4, 30, 0.2, 0.45, 0.3, 0.01, 0.12,
         0.05, 0, 661, 170])
product(15, 'oil', 'Масло раст.', 'Масло подсолнечное рафинированное', L, S_MAIN, 160, 0,
        'veg', [0, 99.9, 0, 0, 0, 0.1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 899, 0])
product(16, 'sourcream', 'Сметана', 'Сметана 20%', KG, S_MILK, 280, 0, 'milk',
        [2.8, 20.0, 3.2, 0, 0, 72.7, 0.5, 0, 35, 109, 86, 8, 60, 0.2, 0.16, 0.1, 0.03, 0.1, 0.1,
         0.3, 206, 87])
product(17, 'curd', 'Творог', 'Творог 9%', KG, S_MILK, 420, 0, 'milk',
        [16.7, 9.0, 2.0, 0, 0, 71.0, 1.0, 0, 41, 112, 164, 23, 220, 0.4, 0.05, 0.03, 0.04, 0.27,
         0.3, 0.5, 159, 32], out=99, variants=[('протирание', 99)])
product(18, 'egg', 'Яйцо', 'Яйцо куриное столовое', PCS, S_MILK, 11, 0, 'milk',
        [12.7, 11.5, 0.7, 0, 0, 74.0, 1.0, 0, 134, 140, 55, 12, 192, 2.5, 0.25, 0.06, 0.07, 0.44,
         0.2, 0, 157, 570], out=88, variants=[('без скорлупы', 88)])
product(19, 'flour', 'Мука пш.', 'Мука пшеничная высшего сорта', KG, S_MAIN, 55, 0, 'veg',
        [10.3, 1.1, 0.2, 68.5, 0.1, 14.0, 0.5, 0, 3, 122, 18, 16, 86, 1.2, 0, 0, 0.17, 0.04, 1.2,
         0, 334, 0])
product(20, 'bread', 'Хлеб пш.', 'Хлеб пшеничный из муки высшего сорта', KG, S_MAIN, 90, 0,
        'veg', [7.6, 0.8, 2.3, 46.0, 0.2, 37.0, 1.7, 0, 488, 93, 20, 14, 65, 0.9, 0, 0, 0.11,
                0.03, 0.9, 0, 226, 0], out=94, variants=[('срезание корок', 94)])
product(21, 'crumbs', 'Сухари', 'Сухари панировочные', KG, S_MAIN, 150, 0, 'veg',
        [9.7, 1.9, 1.5, 69.0, 0.3, 12.0, 1.6, 0, 400, 150, 35, 30, 90, 1.8, 0, 0, 0.1, 0.05, 1.0,
         0, 347, 0])
product(22, 'buckwheat', 'Гречка', 'Крупа гречневая ядрица', KG, S_MAIN, 110, 0, 'veg',
        [12.6, 3.3, 2.0, 55.4, 1.1, 14.0, 1.7, 0, 3, 380, 20, 200, 298, 6.7, 0, 0, 0.43, 0.2,
         4.19, 0, 329, 0])
product(23, 'rice', 'Рис', 'Крупа рисовая', KG, S_MAIN, 120, 0, 'veg',
        [7.0, 1.0, 0.7, 73.0, 0.4, 14.0, 0.7, 0, 30, 100, 8, 50, 150, 1.0, 0, 0, 0.08, 0.04, 1.6,
         0, 323, 0])
product(24, 'oats', 'Хлопья овс.', 'Хлопья овсяные', KG, S_MAIN, 95, 0, 'veg',
        [11.0, 6.2, 1.0, 48.8, 1.3, 12.0, 1.8, 0, 20, 330, 52, 129, 328, 3.6, 0, 0, 0.45, 0.1,
         1.0, 0, 305, 0])
product(25, 'peas', 'Горох', 'Горох шлифованный колотый', KG, S_MAIN, 70, 0, 'veg',
        [23.0, 1.6, 4.0, 46.0, 1.1, 14.0, 2.6, 0, 33, 731, 89, 88, 226, 7.0, 0, 0.01, 0.9, 0.18,
         2.2, 0, 303, 0])
product(26, 'sugar', 'Сахар', 'Сахар-песок', KG, S_MAIN, 85, 0, 'veg',
        [0, 0, 99.8, 0, 0, 0.1, 0, 0, 1, 3, 3, 0, 0, 0.3, 0, 0, 0, 0, 0, 0, 379, 0])
product(27, 'salt', 'Соль', 'Соль поваренная пищевая йодированная', KG, S_MAIN, 25, 0, 'veg',
        [0, 0, 0, 0, 0, 0.2, 99.7, 0, 38700, 9, 368, 22, 75, 2.9, 0, 0, 0, 0, 0, 0, 0, 0])
product(28, 'pepper', 'Перец чёрн.', 'Перец чёрный молотый', KG, S_MAIN, 900, 10, 'veg',
        [10.4, 3.3, 0.6, 38.0, 25.0, 12.5, 4.5, 0, 44, 1259, 443, 194, 160, 9.7, 0, 0.2, 0.1,
         0.2, 1.1, 21, 251, 0])
product(29, 'bay', 'Лавр. лист', 'Лист лавровый сушёный', KG, S_MAIN, 1200, 10, 'veg',
        [7.6, 8.4, 1.0, 47.0, 26.0, 5.4, 3.6, 0, 23, 529, 834, 120, 113, 43.0, 0, 3.7, 0.01,
         0.42, 2.0, 46, 313, 0])
product(30, 'dried', 'Сухофрукты', 'Смесь сухофруктов для компота', KG, S_MAIN, 280, 0, 'veg',
        [2.3, 0.0, 58.0, 1.0, 3.5, 19.0, 2.4, 1.5, 20, 900, 60, 50, 80, 3.0, 0, 0.5, 0.05, 0.1,
         1.0, 2, 239, 0], out=98, variants=[('переборка', 98)])
product(31, 'cranberry', 'Клюква', 'Клюква свежемороженая', KG, S_VEG, 450, 7.5, 'veg',
        [0.5, 0.2, 3.7, 0, 3.3, 89.0, 0.3, 3.1, 1, 119, 14, 15, 11, 0.6, 0, 0.03, 0.02, 0.02,
         0.2, 15, 28, 0], out=96, variants=[('переборка', 96)])
product(32, 'starch', 'Крахмал', 'Крахмал картофельный', KG, S_MAIN, 140, 0, 'veg',
        [0.1, 0, 0, 79.6, 0, 20.0, 0.3, 0, 6, 15, 40, 0, 77, 1.8, 0, 0, 0, 0, 0, 0, 300, 0])
product(33, 'vinegar', 'Уксус 9%', 'Уксус столовый 9%', L, S_MAIN, 70, 0, 'veg',
        [0, 0, 0, 0, 0, 91.0, 0, 9.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 0])
product(34, 'parsley', 'Петрушка', 'Петрушка (зелень)', KG, S_VEG, 600, 0, 'veg',
        [3.7, 0.4, 6.4, 1.2, 1.5, 85.0, 2.3, 0.1, 34, 800, 245, 85, 95, 1.9, 0, 5.7, 0.05, 0.05,
         0.7, 150, 49, 0], out=74, variants=[('переборка и удаление стеблей', 74)])
product(35, 'cheese', 'Сыр', 'Сыр твёрдый 45%', KG, S_MILK, 750, 5, 'milk',
        [26.0, 26.5, 0, 0, 0, 38.0, 5.0, 0, 1100, 100, 1000, 50, 540, 1.0, 0.26, 0.15, 0.03, 0.38,
         0.2, 0.7, 350, 100], out=97, variants=[('срезание корки', 97)])
product(36, 'prunes', 'Чернослив', 'Чернослив без косточек', KG, S_MAIN, 450, 0, 'veg',
        [2.3, 0.7, 57.5, 0, 1.6, 25.0, 2.0, 3.5, 10, 864, 80, 102, 83, 3.0, 0, 0.45, 0.02, 0.1,
         1.5, 3, 256, 0], out=98, variants=[('переборка', 98)])
product(37, 'citric', 'Лимонная к-та', 'Кислота лимонная пищевая', KG, S_MAIN, 250, 0, 'veg',
        [0, 0, 0, 0, 0, 0.5, 0, 99.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])
product(38, 'raisins', 'Изюм', 'Изюм без косточек', KG, S_MAIN, 350, 0, 'veg',
        [1.8, 0, 66.0, 0, 3.1, 18.0, 1.8, 1.0, 117, 860, 80, 42, 129, 3.0, 0, 0, 0.15, 0.08, 0.5,
         0, 264, 0], out=98, variants=[('переборка', 98)])
product(39, 'cucumber', 'Огурцы', 'Огурцы грунтовые свежие', KG, S_VEG, 180, 10, 'veg',
        [0.8, 0.1, 2.5, 0.1, 0.7, 95.0, 0.5, 0.1, 8, 141, 23, 14, 42, 0.6, 0, 0.06, 0.03, 0.04,
         0.2, 10, 14, 0], out=95, variants=[('обработка без очистки', 95),
                                          ('очистка от кожицы', 80)])
product(40, 'pasta', 'Макароны', 'Макаронные изделия высшего сорта', KG, S_MAIN, 110, 0, 'veg',
        [10.4, 1.1, 2.0, 67.7, 0.1, 13.0, 0.5, 0, 3, 123, 19, 16, 87, 1.2, 0, 0, 0.17, 0.04, 1.2,
         0, 337, 0])

# Sale-point markup rules: (sale point, product key, markup percent, date).
MARKUPS = [
    (2, 'beef', 15, '01.12.2026'), (2, 'pork', 15, '01.12.2026'),
    (2, 'pollock', 12.5, '01.12.2026'), (2, 'cheese', 10, '01.12.2026'),
    (2, 'sourcream', 10, '01.12.2026'),
    (3, 'beef', 25, '15.11.2026'), (3, 'chicken', 20, '15.11.2026'),
    (3, 'cranberry', 30, '15.11.2026'), (3, 'dried', 20, '15.11.2026'),
    (3, 'butter', 18, '15.11.2026'), (3, 'sugar', 5, '15.11.2026'),
    (1, 'potato', 5, '20.10.2026'), (1, 'milk', 3, '20.10.2026'),
]

# Recipes. A dish: (name, output, code, cooking, serving note, rows); a row is either
# ('p', product key, brutto, netto) or ('f', semi-finished name, output, brutto, netto, rows).
# Masses in grams for the dish's own output.
BASES = [
    ('bl_osn', 'Основные блюда', [
        ('Борщ с капустой и картофелем', '250', '110', 'boil', 'Подают горячим, со сметаной', [
            ('f', 'Пассеровка овощная', '30', 35, 30, [
                ('p', 'carrot', 12.5, 10), ('p', 'onion', 12, 10), ('p', 'tomato', 10, 10),
                ('p', 'oil', 5, 5)]),
            ('p', 'beet', 50, 40), ('p', 'cabbage', 25, 20), ('p', 'potato', 40, 30),
            ('p', 'sugar', 2.5, 2.5), ('p', 'vinegar', 2, 2), ('p', 'salt', 2, 2),
            ('p', 'bay', 0.1, 0.1)]),
        ('Суп гороховый', '250', '139', 'boil', 'Подают с гренками', [
            ('p', 'peas', 30, 30), ('p', 'potato', 67, 50), ('p', 'carrot', 12.5, 10),
            ('p', 'onion', 12, 10), ('p', 'oil', 5, 5), ('p', 'salt', 2, 2)]),
        # The cutlet mass loses about a sixth of its weight in frying: 90 g raw, 75 g served.
        ('Котлеты мясные с картофельным пюре', '75/150', '451', 'fry',
         'Котлеты поливают растопленным маслом', [
            ('f', 'Котлетная масса', '75', 90.05, 75, [
                ('p', 'beef', 76, 54),
                ('f', 'Хлеб, замоченный в молоке', '25', 25, 25, [
                    ('p', 'bread', 10.6, 10), ('p', 'milk', 15, 15)]),
                ('p', 'onion', 6, 5), ('p', 'salt', 1, 1), ('p', 'pepper', 0.05, 0.05),
                ('p', 'crumbs', 5, 5)]),
            ('p', 'oil', 5, 5),
            ('f', 'Пюре картофельное', '150', 153, 150, [
                ('p', 'potato', 171, 128), ('p', 'milk', 19, 19), ('p', 'butter', 5, 5),
                ('p', 'salt', 1, 1)])]),
        ('Гуляш из говядины', '75/75', '591', 'stew', 'Подают с гарниром', [
            ('p', 'beef', 137, 101), ('p', 'onion', 24, 20), ('p', 'tomato', 15, 15),
            ('p', 'flour', 5, 5), ('p', 'oil', 7, 7), ('p', 'salt', 1.5, 1.5),
            ('p', 'pepper', 0.05, 0.05)]),
        ('Минтай, запечённый под молочным соусом', '100/75', '351', 'bake',
         'Запекают порционно, подают в той же посуде', [
            ('p', 'pollock', 116, 110), ('p', 'oil', 5, 5), ('p', 'salt', 1, 1),
            ('p', 'cheese', 5.2, 5),
            ('f', 'Соус молочный', '75', 85.5, 75, [
                ('p', 'milk', 75, 75), ('p', 'flour', 5, 5), ('p', 'butter', 5, 5),
                ('p', 'salt', 0.5, 0.5)])]),
        ('Каша гречневая рассыпчатая', '150', '202', 'boil', 'Подают как гарнир', [
            ('p', 'buckwheat', 64, 64), ('p', 'butter', 5, 5), ('p', 'salt', 1, 1)]),
        ('Салат из свёклы с черносливом', '100', '55', 'cold', 'Свёклу отваривают в кожуре', [
            ('p', 'beet', 88, 70), ('p', 'prunes', 23.5, 23), ('p', 'sourcream', 10, 10),
            ('p', 'sugar', 1, 1)]),
        ('Омлет натуральный', '110/5', '301', 'bake', 'Подают, полив растопленным маслом', [
            ('p', 'egg', 113.6, 100), ('p', 'milk', 40, 40), ('p', 'butter', 10, 10),
            ('p', 'salt', 1, 1)]),
        ('Компот из сухофруктов', '200', '639', 'boil', 'Подают охлаждённым', [
            ('p', 'dried', 20.4, 20), ('p', 'sugar', 10, 10), ('p', 'citric', 0.2, 0.2)]),
        ('Сырники из творога со сметаной', '150/20', '313', 'fry', 'Подают со сметаной', [
            ('p', 'curd', 132, 131), ('p', 'flour', 20, 20), ('p', 'egg', 9.1, 8),
            ('p', 'sugar', 15, 15), ('p', 'oil', 8, 8), ('p', 'sourcream', 20, 20)]),
    ]),
    ('bl_diet', 'Диетическое питание', [
        ('Суп молочный с овсяными хлопьями', '250', '160', 'boil', 'Подают горячим', [
            ('p', 'oats', 15, 15), ('p', 'milk', 125, 125), ('p', 'sugar', 2.5, 2.5),
            ('p', 'butter', 5, 5), ('p', 'salt', 1, 1)]),
        ('Суфле из отварной курицы', '100', '493', 'steam', 'Готовят на пару', [
            ('f', 'Курица отварная', '60', 88, 60, [('p', 'chicken', 130, 88)]),
            ('f', 'Соус молочный для суфле', '30', 33, 30, [
                ('p', 'milk', 30, 30), ('p', 'flour', 3, 3)]),
            ('p', 'egg', 11.4, 10), ('p', 'butter', 5, 5), ('p', 'salt', 0.5, 0.5)]),
        ('Пюре морковное', '150', '228', 'boil', 'Подают горячим', [
            ('p', 'carrot', 188, 150), ('p', 'milk', 20, 20), ('p', 'butter', 5, 5),
            ('p', 'sugar', 3, 3), ('p', 'salt', 1, 1)]),
        ('Каша рисовая молочная вязкая', '200/5', '189', 'boil', 'Подают с маслом', [
            ('p', 'rice', 35, 35), ('p', 'milk', 120, 120), ('p', 'sugar', 5, 5),
            ('p', 'butter', 5, 5), ('p', 'salt', 1, 1)]),
        ('Кисель из клюквы', '200', '650', 'boil', 'Подают охлаждённым', [
            ('p', 'cranberry', 25, 24), ('p', 'sugar', 20, 20), ('p', 'starch', 8, 8),
            ('p', 'citric', 0.1, 0.1)]),
        ('Тефтели рыбные паровые с соусом', '80/50', '372', 'steam',
         'Подают, полив соусом', [
            ('f', 'Рыбная котлетная масса', '90', 104, 90, [
                ('p', 'pollock', 80, 76), ('p', 'bread', 10.6, 10), ('p', 'milk', 12, 12),
                ('p', 'onion', 6, 5), ('p', 'salt', 1, 1)]),
            ('f', 'Соус молочный', '50', 56, 50, [
                ('p', 'milk', 50, 50), ('p', 'flour', 3, 3), ('p', 'butter', 3, 3)]),
            ('p', 'parsley', 2.7, 2)]),
    ]),
]

# Retention percents of a preparation: protein, fat, sugars and starch, minerals, vitamin A,
# beta-carotene, B1, B2, PP, C, energy.
RETENTION = {
    'boil':  [94, 88, 91, 85, 60, 80, 72, 80, 82, 40, 90],
    'fry':   [90, 80, 90, 90, 70, 80, 80, 85, 85, 50, 86],
    'bake':  [92, 85, 91, 88, 70, 80, 78, 85, 85, 50, 88],
    'stew':  [92, 85, 91, 86, 60, 75, 75, 82, 82, 40, 88],
    'steam': [95, 90, 93, 90, 75, 85, 82, 88, 88, 60, 92],
    'cold':  [100, 100, 100, 100, 95, 95, 95, 95, 95, 90, 100],
}

# Amino acids (shares of protein, mg per g) and fatty acids (shares of fat).
AMINO = [0.055, 0.045, 0.08, 0.065, 0.022, 0.04, 0.012, 0.045, 0.055, 0.06, 0.085, 0.025,
         0.045, 0.17, 0.005, 0.05, 0.045, 0.035, 0.015]
FATTY_ANIMAL = [0.03, 0.02, 0.01, 0.02, 0.025, 0.08, 0.01, 0.25, 0.01, 0.1, 0.002, 0.001,
                0.001, 0.005, 0.03, 0.3, 0.005, 0.001, 0.04, 0.01, 0.002]
FATTY_VEG = [0, 0, 0, 0, 0, 0.001, 0, 0.06, 0, 0.04, 0.003, 0.007, 0.002, 0, 0.001, 0.24,
             0.002, 0, 0.6, 0.01, 0]


def num(x):
    """Decimal text with '.' and no trailing zeros, as the recipe tables hold numbers."""
    s = ('%.4f' % x).rstrip('0').rstrip('.')
    return '0' if s in ('', '-0') else s


def nutrients_of_product(pr, netto):
    (prot, fat, md, starch, fibre, water, ash, org, na, k, ca, mg, p, fe, vit_a, car, b1, b2, pp,
     c, kcal, chol) = pr['comp']
    f = netto / 100.0
    animal = pr['kind'] != 'veg'
    e = [0.0] * 98
    e[0] = (100 - water) * f
    e[1] = prot * f
    e[2] = prot * f if animal else 0
    e[3] = 0 if animal else prot * f
    e[4] = fat * f
    e[5] = fat * f if animal else 0
    e[6] = 0 if animal else fat * f
    e[7] = md * f
    e[8] = starch * f
    e[9] = fibre * f
    e[13] = (md + starch) * f
    for i, v in enumerate([org, ash, na, k, ca, mg, p, fe, vit_a, car, b1, b2, pp, c, kcal,
                           water]):
        e[24 + i] = v * f
    e[40], e[41] = e[2], e[3]
    e[42] = fat * f * (0.5 if animal else 0.12)
    e[43] = fat * f * (0.05 if animal else 0.6)
    e[44] = chol * f
    e[45], e[46] = e[5], e[6]
    e[47] = (vit_a + car / 6) * f
    e[48] = fat * f * (0.03 if animal else 0.4)
    e[49] = (pp + prot * 0.16) * f
    for i, share in enumerate(AMINO):
        e[52 + i] = prot * f * 1000 * share
    for i, share in enumerate(FATTY_ANIMAL if animal else FATTY_VEG):
        e[71 + i] = fat * f * share
    e[92] = fat * f * (0.35 if animal else 0.25)
    e[93] = fibre * f * 0.3
    e[94] = fibre * f * 0.7
    purines = 45 if pr['kind'] in ('meat', 'fish') else 5
    e[95] = purines * f
    e[96] = purines * 1.2 * f
    return e


def retention_list(cooking):
    prot, fat, carb, minerals, vit_a, car, b1, b2, pp, c, energy = RETENTION[cooking]
    e = [100.0] * 98
    for i in range(16, 24):
        e[i] = 0
    e[1] = e[2] = e[3] = e[40] = e[41] = prot
    e[4] = e[5] = e[6] = e[42] = e[43] = e[45] = e[46] = e[92] = fat
    e[7] = e[8] = e[13] = carb
    e[11] = e[50] = 0       # no dry-matter correction
    for i in range(25, 32):
        e[i] = minerals
    e[32], e[33], e[34], e[35], e[36], e[37], e[38] = vit_a, car, b1, b2, pp, c, energy
    e[47] = vit_a
    e[48] = 80
    e[49] = pp
    for i in range(52, 71):
        e[i] = prot
    for i in range(71, 92):
        e[i] = fat
    return e


def sql_text(v):
    if v is None:
        return 'NULL'
    if isinstance(v, (int, float)) and not isinstance(v, bool):
        return num(v)
    return "'" + str(v).replace("'", "''") + "'"


def quote_ident(name):
    return '"' + name.replace('"', '""') + '"'


def header(what):
    return ('-- Demo content of the %s, written by make_demo.py; run the script to change it.\n'
            % what)


def write(name, text):
    with open(os.path.join(HERE, name), 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)


def costing_sql():
    out = [header('costing base (db101.mdb)')]
    for uid, pref, koef in UNITS:
        out.append('INSERT INTO "dt105" ("ID", "Pref", "Koef") VALUES (%d, %s, %s);'
                   % (uid, sql_text(pref), num(koef)))
    for i, name in enumerate(SALE_POINTS, 1):
        out.append('INSERT INTO "dt103" ("ID", "l1") VALUES (%d, %s);' % (i, sql_text(name)))
    for i, (name, comment) in enumerate(SUPPLIERS, 1):
        out.append('INSERT INTO "dt101" ("ID", "l1", "l2") VALUES (%d, %s, %s);'
                   % (i, sql_text(name), sql_text(comment)))
    out.append('-- Supplier price rows: one supplier per product, so prices are unambiguous.')
    for pr in PRODUCTS:
        out.append('INSERT INTO "dt102" ("KodProd", "ID_Sel", "Kol", "Price", "Nac", "Date", '
                   '"EdI") VALUES (%d, %d, %s, %s, %s, %s, %d);'
                   % (pr['code'], pr['supplier'], num(50 if pr['unit'] != PCS else 360),
                      num(pr['price']), num(pr['nac']) if pr['nac'] else 'NULL',
                      sql_text('10.12.2026'), pr['unit']))
    out.append('-- Sale-point markup rules.')
    for real, key, nac, date in MARKUPS:
        out.append('INSERT INTO "dt102" ("KodProd", "ID_Real", "Nac", "Date") '
                   'VALUES (%d, %d, %s, %s);' % (P[key]['code'], real, num(nac), sql_text(date)))
    return '\n'.join(out) + '\n'


def products_sql():
    out = [header('product base (db011.MDB)')]
    for pr in PRODUCTS:
        cols = ['"Код"', '"Имя"', '"Имя2"', '"l72"', '"Out"']
        vals = [str(pr['code']), sql_text(pr['short']), sql_text(pr['full']),
                '1' if pr['season'] else '0', num(pr['out'])]
        if pr['season']:
            for m, v in enumerate(SEASON[pr['season']], 1):
                cols.append('"Потери%d"' % m)
                vals.append(num(v))
        else:
            for i, (vname, v) in enumerate(pr['variants'], 1):
                cols += ['"Список%d"' % i, '"Потери%d"' % i]
                vals += [sql_text(vname), num(v)]
        out.append('INSERT INTO "dt010" (%s) VALUES (%s);' % (', '.join(cols), ', '.join(vals)))
    return '\n'.join(out) + '\n'


def recipe_rows(dish):
    name, output, code, cooking, note, rows = dish
    result = []
    counters = {'pfx': 0, 'pro': 0}
    ret = '<Str>'.join(num(x) for x in retention_list(cooking))

    def row(**kw):
        r = {'l%d' % i: None for i in range(1, 29)}
        r.update({'l1': name, 'l3': code, 'l4': '0', 'l5': '0', 'l16': '0', 'l22': '0',
                  'l24': '', 'l25': 0, 'l26': '01.09.2026', 'l27': '1'})
        r.update(kw)
        return r

    result.append(row(l2=output, l7=note, l13='0', l14='0', l15='bld0001', l17=None, l18=None,
                      l20=name, l21=name, l23=ret))

    def walk(children, parent):
        for ch in children:
            if ch[0] == 'p':
                _, key, brutto, netto = ch
                pr = P[key]
                counters['pro'] += 1
                result.append(row(
                    l2=num(netto), l13=parent, l14=str(pr['code']),
                    l15='pro%04d' % counters['pro'], l17=num(brutto), l18=num(netto),
                    l20=pr['short'], l21=pr['full'],
                    l23='<Str>'.join(num(x) for x in nutrients_of_product(pr, netto))))
            else:
                _, fname, fout, brutto, netto, sub = ch
                counters['pfx'] += 1
                key = 'pfx%04d' % counters['pfx']
                result.append(row(l2=fout, l13=parent, l14=str(1000 + counters['pfx']),
                                  l15=key, l17=num(brutto), l18=num(netto), l20=fname,
                                  l21=fname, l23=ret))
                walk(sub, key)

    walk(rows, 'bld0001')
    # The dish row carries the masses of the whole set.
    pro = [r for r in result if r['l15'].startswith('pro') and r['l13'] == 'bld0001']
    fx = [r for r in result if r['l15'].startswith('pfx') and r['l13'] == 'bld0001']
    result[0]['l17'] = num(sum(float(r['l17']) for r in pro + fx))
    result[0]['l18'] = num(sum(float(r['l18']) for r in pro + fx))
    return result


def recipes_sql():
    with open(os.path.join(SCHEMA, 'recipe_table.sql'), encoding='utf-8') as f:
        template = ''.join(l for l in f if not l.startswith('--'))
    out = [header('recipe-base catalogue file (bl_base.mdb)')]
    for table, display, _ in BASES:
        out.append('INSERT INTO "Base_ID" ("BD_Table", "BD_Name") VALUES (%s, %s);'
                   % (sql_text(table), sql_text(display)))
    cols = ', '.join('"l%d"' % i for i in range(1, 29))
    for table, display, dishes in BASES:
        out.append('')
        out.append('-- ' + display)
        out.append(template.replace('@INDEX@', quote_ident(table + '_l1'))
                   .replace('@TABLE@', quote_ident(table)).rstrip())
        for dish in dishes:
            for r in recipe_rows(dish):
                vals = ', '.join(sql_text(r['l%d' % i]) for i in range(1, 29))
                out.append('INSERT INTO %s (%s) VALUES (%s);' % (quote_ident(table), cols, vals))
    return '\n'.join(out) + '\n'


def check():
    codes = {pr['code'] for pr in PRODUCTS}
    assert len(codes) == len(PRODUCTS)
    for _, _, dishes in BASES:
        for dish in dishes:
            for r in recipe_rows(dish):
                assert len(r['l23'].split('<Str>')) == 98
                if r['l15'].startswith('pro'):
                    assert int(r['l14']) in codes


if __name__ == '__main__':
    check()
    write('costing.sql', costing_sql())
    write('products.sql', products_sql())
    write('recipes.sql', recipes_sql())
