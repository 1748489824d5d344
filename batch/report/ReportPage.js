// The HTML report's behaviour: draws the chart of the data element with
// ECharts, names the pair under the pointer, lists the pairs under a box or
// lasso and downloads them as TSV, and shows or hides classes.
(function () {
  'use strict';

  const data = JSON.parse(document.getElementById('pelmark-data').textContent);
  const column = {};
  data.columns.forEach(function (name, i) { column[name] = i; });
  // Columns written with six decimals; the others are text or counts.
  const decimalColumns = new Set(['IBS_MEAN', 'IBS_SD', 'SCORE', 'HETHET', 'IBS0_SHARE',
                                  'KINSHIP', 'EXPECTED_KINSHIP']);
  const pairs = data.pairs;  // most outlying first
  const classOf = {};
  data.classes.forEach(function (c, i) { classOf[c.name] = i; });
  const pairClass = pairs.map(function (row) { return classOf[row[column.RELATIONSHIP]]; });

  const state = {
    view: data.view,
    visible: data.classes.map(function () { return true; }),
    pointPairs: [],  // pair index of each point, in drawing order
    selected: [],    // pair indexes, most outlying first
  };

  // Numbers as the table file writes them: six decimals, "nan" without a
  // value, and the sign of a negative value that rounds to zero.
  function tableNumber(value) {
    if (value === null) return 'nan';
    const text = value.toFixed(6);
    return Object.is(value, -0) ? '-' + text : text;
  }
  function tableField(row, name) {
    const value = row[column[name]];
    return decimalColumns.has(name) ? tableNumber(value) : String(value);
  }

  // value rounded to `decimals` places, a tie away from zero, from its
  // decimal text as the details window rounds.
  function fixed(value, decimals) {
    if (value === null) return 'nan';
    const negative = value < 0 || Object.is(value, -0);
    const parts = Math.abs(value).toFixed(6).split('.');
    let digits = parts[0] + parts[1].slice(0, decimals);
    if (parts[1].charCodeAt(decimals) >= 53) {  // '5'
      digits = (BigInt(digits) + 1n).toString().padStart(digits.length, '0');
    }
    const whole = digits.slice(0, digits.length - decimals) || '0';
    const text = decimals > 0 ? whole + '.' + digits.slice(digits.length - decimals) : whole;
    return negative && /[1-9]/.test(text) ? '-' + text : text;
  }

  function personLabel(row, which) {
    return row[column[which === 1 ? 'FID1' : 'FID2']] + '->' +
           row[column[which === 1 ? 'IID1' : 'IID2']];
  }

  function escapeHtml(text) {
    return String(text).replace(/[&<>"]/g, function (c) {
      return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'}[c];
    });
  }

  // The point of a pair in a view; null when it has none there.
  function pointOf(row, view) {
    if (view === 'kinship') {
      const kinship = row[column.KINSHIP];
      if (kinship === null) return null;
      return [kinship, row[column.IBS0_SHARE]];
    }
    return [row[column.IBS_MEAN], row[column.IBS_SD]];
  }

  // ---- the chart ----
  const chartElement = document.getElementById('chart');
  chartElement.style.width = data.plot.width + 'px';
  chartElement.style.height = data.plot.height + 'px';
  const chart = echarts.init(chartElement, null, {renderer: 'canvas'});

  function tooltipText(params) {
    const p = params.value ? params.value[2] : undefined;
    if (p === undefined) return '';
    const row = pairs[p];
    const lines = [
      '<b>' + escapeHtml(personLabel(row, 1)) + ' and ' + escapeHtml(personLabel(row, 2)) + '</b>',
      escapeHtml(row[column.RELATIONSHIP]) + ', score ' + fixed(row[column.SCORE], 2),
      'markers ' + row[column.MARKERS] + ', IBS mean ' + fixed(row[column.IBS_MEAN], 2) +
          ', SD ' + fixed(row[column.IBS_SD], 2),
      'kinship ' + fixed(row[column.KINSHIP], 3) + ', IBS0 share ' +
          fixed(row[column.IBS0_SHARE], 3) + ', inferred ' + escapeHtml(row[column.INFERRED]) +
          (row[column.FLAG] === 1 ? ' <b>(contradicts the pedigree)</b>' : ''),
    ];
    return lines.join('<br>');
  }

  function axisOption(axis, decimals) {
    return {
      type: 'value', min: axis.min, max: axis.max, interval: axis.step,
      name: axis.title, nameLocation: 'middle', nameGap: 34,
      nameTextStyle: {fontSize: 14, color: '#000'},
      axisLine: {show: false}, splitLine: {show: false},
      axisTick: {show: true, inside: false, lineStyle: {color: '#000'}},
      axisLabel: {color: '#000', fontSize: 12, fontFamily: 'monospace',
                  formatter: function (v) { return fixed(v, decimals); }},
    };
  }

  // The kinship view's degree bounds as faint lines under the squares.
  function boundSeries(axes) {
    const lines = [];
    axes.bounds.forEach(function (b) {
      if (b > axes.x.min && b < axes.x.max) lines.push([[b, axes.y.min], [b, axes.y.max]]);
    });
    const share = axes.parentOffspringShare;
    lines.push([[axes.bounds[1], share], [Math.min(axes.bounds[0], axes.x.max), share]]);
    return lines.map(function (line) {
      return {type: 'line', data: line, silent: true, symbol: 'none', animation: false,
              lineStyle: {color: axes.boundColor, width: 1}, z: 1};
    });
  }

  function buildPoints() {
    const points = [];
    state.pointPairs = [];
    // Least outlying first, so the most outlying are drawn on top.
    for (let p = pairs.length - 1; p >= 0; p--) {
      const c = pairClass[p];
      if (!state.visible[c]) continue;
      const xy = pointOf(pairs[p], state.view);
      if (xy === null) continue;
      const cls = data.classes[c];
      points.push({value: [xy[0], xy[1], p],
                   itemStyle: {color: cls.color, borderColor: cls.outline}});
      state.pointPairs.push(p);
    }
    return points;
  }

  function draw() {
    const axes = data.axes[state.view];
    const series = state.view === 'kinship' ? boundSeries(axes) : [];
    series.push({
      id: 'pairs', type: 'scatter', symbol: 'rect', symbolSize: data.plot.square,
      data: buildPoints(), animation: false, large: false, progressive: 0,
      itemStyle: {borderWidth: 1, opacity: 1}, emphasis: {scale: false, focus: 'none'}, z: 2,
    });
    chart.setOption({
      animation: false,
      grid: {left: data.plot.left, top: data.plot.top, right: data.plot.right,
             bottom: data.plot.bottom, show: true, borderColor: '#000', borderWidth: 1,
             backgroundColor: '#fff'},
      xAxis: axisOption(axes.x, axes.decimals),
      yAxis: axisOption(axes.y, axes.decimals),
      tooltip: {trigger: 'item', className: 'pelmark-tooltip', formatter: tooltipText,
                transitionDuration: 0, showDelay: 0, hideDelay: 0},
      brush: {xAxisIndex: 0, brushMode: 'single', throttleType: 'debounce', throttleDelay: 50,
              transformable: false, removeOnClick: true,
              brushStyle: {borderWidth: 1, color: 'rgba(0,0,0,0)', borderColor: '#000'},
              inBrush: {}, outOfBrush: {}},
      toolbox: {show: false},
      series: series,
    }, {notMerge: true});
    useTool(document.querySelector('input[name=tool]:checked').value);
    showSelection([]);
    showCounts();
  }

  function useTool(brushType) {
    chart.dispatchAction({type: 'takeGlobalCursor', key: 'brush',
                          brushOption: {brushType: brushType, brushMode: 'single'}});
  }

  chart.on('brushSelected', function (params) {
    const selected = [];
    const batch = params.batch && params.batch[0];
    const pairsSeries = chart.getModel().getSeries().findIndex(function (s) {
      return s.id === 'pairs';
    });
    if (batch) {
      batch.selected.forEach(function (s) {
        if (s.seriesIndex !== pairsSeries) return;
        s.dataIndex.forEach(function (i) { selected.push(state.pointPairs[i]); });
      });
    }
    selected.sort(function (a, b) { return a - b; });
    showSelection(selected);
  });

  // ---- the selection table ----
  const MaxListedRows = 1000;
  const listedColumns = [
    ['Person 1', function (row) { return personLabel(row, 1); }],
    ['Person 2', function (row) { return personLabel(row, 2); }],
    ['Markers', function (row) { return row[column.MARKERS]; }, true],
    ['IBS Mean', function (row) { return fixed(row[column.IBS_MEAN], 2); }, true],
    ['IBS StDev', function (row) { return fixed(row[column.IBS_SD], 2); }, true],
    ['Relationship', function (row) { return row[column.RELATIONSHIP]; }],
    ['Score', function (row) { return fixed(row[column.SCORE], 2); }, true],
  ].concat(['IBS0', 'IBS1', 'IBS2', 'KIN_MARKERS', 'HETHET', 'IBS0_SHARE', 'KINSHIP',
            'EXPECTED_KINSHIP', 'INFERRED', 'FLAG'].map(function (name) {
    return [name, function (row) {
      return decimalColumns.has(name) ? fixed(row[column[name]], 4) : row[column[name]];
    }, name !== 'INFERRED'];
  }));

  document.querySelector('#selection thead').innerHTML =
      '<tr>' + listedColumns.map(function (c) { return '<th>' + c[0] + '</th>'; }).join('') +
      '</tr>';

  function showSelection(selected) {
    state.selected = selected;
    const shown = selected.slice(0, MaxListedRows);
    document.querySelector('#selection tbody').innerHTML = shown.map(function (p) {
      const row = pairs[p];
      return '<tr' + (row[column.FLAG] === 1 ? ' class="flagged"' : '') + '>' +
             listedColumns.map(function (c) {
               return '<td' + (c[2] ? ' class="number"' : '') + '>' + escapeHtml(c[1](row)) +
                      '</td>';
             }).join('') + '</tr>';
    }).join('');
    let count = selected.length === 1 ? '(1 pair)' : '(' + selected.length + ' pairs)';
    if (selected.length > MaxListedRows) {
      count += ', the ' + MaxListedRows + ' most outlying listed; the download holds all';
    }
    document.getElementById('selected-count').textContent = count;
    document.getElementById('selection-hint').hidden = selected.length > 0;
    document.getElementById('download').disabled = selected.length === 0;
  }

  function selectionTsv() {
    const lines = [data.columns.join('\t')];
    state.selected.forEach(function (p) {
      const row = pairs[p];
      lines.push(data.columns.map(function (name) { return tableField(row, name); }).join('\t'));
    });
    return lines.join('\n') + '\n';
  }

  document.getElementById('download').addEventListener('click', function () {
    const blob = new Blob([selectionTsv()], {type: 'text/tab-separated-values'});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'selected-pairs.tsv';
    document.body.appendChild(link);
    link.click();
    link.remove();
  });

  document.getElementById('clear').addEventListener('click', function () {
    chart.dispatchAction({type: 'brush', areas: []});
    showSelection([]);
  });

  document.querySelectorAll('input[name=tool]').forEach(function (input) {
    input.addEventListener('change', function () { useTool(input.value); });
  });

  // ---- classes, view and counts ----
  const classesElement = document.getElementById('classes');
  data.classes.forEach(function (cls, c) {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = true;
    box.dataset.className = cls.name;
    box.addEventListener('change', function () {
      state.visible[c] = box.checked;
      draw();
    });
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = cls.color;
    swatch.style.borderColor = cls.outline;
    label.appendChild(box);
    label.appendChild(swatch);
    label.appendChild(document.createTextNode(cls.label + ' (' + cls.shown.toLocaleString('en') +
                                              ')'));
    classesElement.appendChild(label);
  });

  const viewElement = document.getElementById('view');
  if (data.axes.kinship === null) {
    // A streamed run's report: the kinship of every pair was not worked out.
    viewElement.querySelector('option[value=kinship]').disabled = true;
    viewElement.title = 'The kinship view needs every pair held in memory';
  }
  viewElement.value = state.view;
  viewElement.addEventListener('change', function () {
    state.view = viewElement.value;
    draw();
  });

  function showCounts() {
    const shown = data.classes.reduce(function (n, c) { return n + c.shown; }, 0);
    const reported = pairs.length;
    document.getElementById('counts').textContent =
        shown === 0 ? 'No pairs to show.'
                    : shown.toLocaleString('en') + ' pairs shown; ' +
                          state.pointPairs.length.toLocaleString('en') + ' squares drawn.';
    document.getElementById('note').textContent =
        reported < shown
            ? 'Squares that squares of their own class hide completely are left out of the ' +
                  'page (' + (shown - reported).toLocaleString('en') + ' pairs); ' +
                  'pelmark-batch --table lists every pair.'
            : '';
  }

  // ---- the persons list, when the run made one ----
  if (data.persons) {
    const numeric = new Set(['SCORE', 'PAIRS', 'OUTLYING_PAIRS', 'MENDEL_ERRORS',
                             'MENDEL_TESTED']);
    const names = data.persons.columns;
    document.querySelector('#persons thead').innerHTML =
        '<tr>' + names.map(function (name) { return '<th>' + escapeHtml(name) + '</th>'; })
                     .join('') + '</tr>';
    document.querySelector('#persons tbody').innerHTML = data.persons.rows.map(function (row) {
      return '<tr>' + row.map(function (value, c) {
        const number = numeric.has(names[c]);
        const text = names[c] === 'SCORE' ? tableNumber(value) : String(value);
        return '<td' + (number ? ' class="number"' : '') + '>' + escapeHtml(text) + '</td>';
      }).join('') + '</tr>';
    }).join('');
    document.getElementById('persons-section').hidden = false;
  }

  draw();
  document.body.dataset.ready = 'true';
})();
